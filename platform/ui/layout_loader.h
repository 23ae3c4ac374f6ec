#pragma once

#include "layout/layout_reader.h"

#include <functional>
#include <string>

class TComponent;
class TForm;

// Makes a component of a class that layouts may name, owned by AOwner.
using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;
void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory);

// Builds Root's components from a parsed layout: components are created and
// their properties set in stored order while loading, references are
// resolved once all exist, then every component is told that loading ended.
// Throws ELayoutError naming the file and line of the first fault.
void LoadFormLayout(TForm* Root, const TLayoutObject& Layout, const std::string& FileName);
