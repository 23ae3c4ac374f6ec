/*
 * Connects a component's ReadProperty to the layout loader. The loader implements TLayoutBinder,
 * and for each stored property a TPropertyReader wraps that property and the binder. The component
 * tests the name with Is, then calls the accessor for the value's type, or FailUnknown. Every
 * failure throws through Fail, so a component never sees a wrongly typed value.
 */
#pragma once

#include "layout/layout_reader.h"
#include "text/ansi_string.h"
#include "ui/component.h"
#include "ui/mouse_events.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the layout loader offers a component while its stored properties are
// applied: the values in the types the component wants, event binding by
// handler name, and references resolved once every component exists.
class TLayoutBinder {
public:
    virtual ~TLayoutBinder() = default;
    virtual TNotifyEvent FindEvent(const std::string& HandlerName) = 0;
    // The defaults return empty handlers, so with a binder that does not override them, any
    // mouse-event property fails as "no handler named".
    virtual TMouseEvent FindMouseEvent(const std::string&) { return {}; }
    virtual TMouseMoveEvent FindMouseMoveEvent(const std::string&) { return {}; }
    virtual void DeferReference(const std::string& ComponentName, int Line,
                                std::function<void(TComponent*)> Bind) = 0;
    // Gives the location text that Fail puts in front of every message.
    virtual std::string Where(int Line) const = 0;
};

class TPropertyReader {
public:
    // Keeps references only: the reader must not outlive the property or the binder.
    TPropertyReader(const TLayoutProperty& Property, TLayoutBinder& Binder)
        : FProperty(Property), FBinder(Binder) {}

    const std::string& Name() const { return FProperty.Name; }
    bool Is(std::string_view AName) const { return FProperty.Name == AName; }

    int Integer() const;
    bool Boolean() const;
    AnsiString String() const;
    std::string Identifier() const;
    std::vector<std::string> Set() const;
    std::vector<AnsiString> Strings() const;
    TNotifyEvent Event() const;
    TMouseEvent MouseEvent() const { return Handler(&TLayoutBinder::FindMouseEvent); }
    TMouseMoveEvent MouseMoveEvent() const { return Handler(&TLayoutBinder::FindMouseMoveEvent); }
    void Reference(std::function<void(TComponent*)> Bind) const;

    // Marked noreturn so accessors like Boolean can end in a Fail call without a return.
    [[noreturn]] void Fail(const std::string& What) const;
    [[noreturn]] void FailUnknown() const;

private:
    // Shared by MouseEvent and MouseMoveEvent through a pointer to the binder's lookup member;
    // Event does the same lookup with FindEvent.
    template <class TEvent>
    TEvent Handler(TEvent (TLayoutBinder::*Find)(const std::string&)) const {
        std::string handler = Identifier();
        TEvent event = (FBinder.*Find)(handler);
        if (!event)
            Fail("no handler named '" + handler + "'");
        return event;
    }
    void ExpectKind(TLayoutValue::TKind Kind, const char* What) const;

    const TLayoutProperty& FProperty;
    TLayoutBinder& FBinder;
};
