/*
 * Builds a form from a parsed layout tree in passes. Each object's properties are read in stored
 * order, then its children are created through a class-name registry and read depth first.
 * References to other components are only queued, since the target may come later in the file.
 * Once the whole tree exists, the queued references are bound by name, then Loaded runs on the
 * created components in creation order and on the root last.
 */
#include "ui/layout_loader.h"

#include "base/exception.h"
#include "ui/forms.h"
#include "ui/img_list.h"
#include "ui/menus.h"
#include "ui/property_reader.h"
#include "ui/std_ctrls.h"

#include <map>
#include <vector>

namespace {

std::map<std::string, TComponentFactory>& Registry() {
    // The standard classes are registered once, on first use; the null pointer argument only
    // carries the type T into the factory lambda.
    static std::map<std::string, TComponentFactory> registry = [] {
        std::map<std::string, TComponentFactory> standard;
        auto add = [&standard]<class T>(const char* name, T*) {
            standard[name] = [](TComponent* owner) -> TComponent* { return new T(owner); };
        };
        add("TEdit", static_cast<TEdit*>(nullptr));
        add("TButton", static_cast<TButton*>(nullptr));
        add("TLabel", static_cast<TLabel*>(nullptr));
        add("TPanel", static_cast<TPanel*>(nullptr));
        add("TRadioGroup", static_cast<TRadioGroup*>(nullptr));
        add("TPopupMenu", static_cast<TPopupMenu*>(nullptr));
        add("TMenuItem", static_cast<TMenuItem*>(nullptr));
        add("TImageList", static_cast<TImageList*>(nullptr));
        return standard;
    }();
    return registry;
}

class TLayoutLoader : public TLayoutBinder {
public:
    TLayoutLoader(TForm* Root, std::string FileName)
        : FRoot(Root), FFileName(std::move(FileName)) {}

    void Load(const TLayoutObject& Layout) {
        FRoot->SetName(Layout.Name);
        FRoot->BeginLoading();
        ReadObject(FRoot, Layout);
        // Resolving references here lets a property name a component declared further down. The
        // root is matched by its own name, because it is checked apart from the components it
        // owns.
        for (const TFixup& fixup : FFixups) {
            TComponent* target =
                FRoot->Name() == fixup.Name ? FRoot : FRoot->FindComponent(fixup.Name);
            if (!target)
                throw ELayoutError(Where(fixup.Line) + ": no component named '" + fixup.Name + "'");
            fixup.Bind(target);
        }
        // Creation order is depth first, so each parent gets Loaded before its children.
        for (TComponent* component : FCreated)
            component->Loaded();
        FRoot->Loaded();
    }

    TNotifyEvent FindEvent(const std::string& HandlerName) override {
        return FRoot->MethodAddress(HandlerName);
    }
    TMouseEvent FindMouseEvent(const std::string& HandlerName) override {
        return FRoot->MouseMethodAddress(HandlerName);
    }
    TMouseMoveEvent FindMouseMoveEvent(const std::string& HandlerName) override {
        return FRoot->MouseMoveMethodAddress(HandlerName);
    }

    void DeferReference(const std::string& ComponentName, int Line,
                        std::function<void(TComponent*)> Bind) override {
        FFixups.push_back({ComponentName, Line, std::move(Bind)});
    }

    std::string Where(int Line) const override { return FFileName + ":" + std::to_string(Line); }

private:
    struct TFixup {
        std::string Name;
        int Line;
        std::function<void(TComponent*)> Bind;
    };

    void ReadObject(TComponent* Component, const TLayoutObject& Layout) {
        for (const TLayoutProperty& property : Layout.Properties) {
            TPropertyReader reader(property, *this);
            Component->ReadProperty(reader);
        }
        Component->PropertiesRead();
        for (const TLayoutObject& child : Layout.Children)
            ReadObject(CreateChild(Component, child), child);
    }

    TComponent* CreateChild(TComponent* Parent, const TLayoutObject& Layout) {
        auto factory = Registry().find(Layout.ClassName);
        if (factory == Registry().end())
            throw ELayoutError(Where(Layout.Line) + ": unknown class '" + Layout.ClassName + "'");
        // Names must be unique across the whole form, not just among siblings. Empty names are not
        // checked, so any number of unnamed components may exist.
        if (!Layout.Name.empty() &&
            (Layout.Name == FRoot->Name() || FRoot->FindComponent(Layout.Name)))
            throw ELayoutError(Where(Layout.Line) + ": the name '" + Layout.Name +
                               "' is used twice");
        // Every component is owned by the root form, whatever its parent in the layout; the parent
        // only takes it in through InsertLayoutChild.
        TComponent* child = factory->second(FRoot);
        child->SetName(Layout.Name);
        child->BeginLoading();
        FCreated.push_back(child);
        if (!Parent->InsertLayoutChild(child))
            throw ELayoutError(Where(Layout.Line) + ": '" + Parent->Name() + "' cannot contain '" +
                               Layout.Name + "'");
        return child;
    }

    TForm* FRoot;
    std::string FFileName;
    std::vector<TFixup> FFixups;
    std::vector<TComponent*> FCreated;
};

} // namespace

void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory) {
    // Replaces any factory already registered under the name, standard ones included.
    Registry()[ClassName] = std::move(Factory);
}

void LoadFormLayout(TForm* Root, const TLayoutObject& Layout, const std::string& FileName) {
    TLayoutLoader(Root, FileName).Load(Layout);
}
