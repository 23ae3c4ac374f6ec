#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TPropertyReader;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TOperation { opInsert, opRemove };

// A component with a name and an owner. An owner frees what it owns, newest
// first; a component freed early leaves its owner's list and tells everyone
// who asked for a FreeNotification.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string Value) { FName = std::move(Value); }
    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const {
        return FComponents.at(static_cast<std::size_t>(Index));
    }
    TComponent* FindComponent(std::string_view AName) const;

    // Open in a form designer: such a component makes no system calls. A
    // component whose owner is designing is designing from its construction on.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    bool Loading() const { return FLoading; }
    // The layout loader marks a component as loading while its stored
    // properties are applied, then calls Loaded once every component exists.
    void BeginLoading() { FLoading = true; }
    virtual void Loaded() { FLoading = false; }

    void FreeNotification(TComponent* AComponent);
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // Applies one stored property from a layout; unknown names are errors.
    virtual void ReadProperty(TPropertyReader& Reader);
    // Called by the layout loader once the component's own properties are
    // applied, before the objects nested below it are made.
    virtual void PropertiesRead() {}
    // Takes an object nested below this one in a layout; false if it cannot.
    virtual bool InsertLayoutChild(TComponent* Child);

private:
    void RemoveFreeNotification(TComponent* AComponent);

    std::string FName;
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FLoading = false;
    bool FDesigning = false;
};
