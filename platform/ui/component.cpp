/*
 * Keeps a tree of owned components and a two-way list of free-notification links, and tells the
 * affected components when one is inserted or freed. Constructing a component links it into its
 * owner's list and notifies the owner and every sibling, the new component included. Destroying
 * one frees what it owns, warns each linked component and unlinks it from its owner. The layout
 * hooks at the end only refuse or report errors; subclasses override them.
 */
#include "ui/component.h"

#include "ui/property_reader.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner)
    : FOwner(AOwner), FDesigning(AOwner && AOwner->FDesigning) {
    if (FOwner) {
        FOwner->FComponents.push_back(this);
        FOwner->Notification(this, TOperation::opInsert);
        for (TComponent* sibling : FOwner->FComponents)
            sibling->Notification(this, TOperation::opInsert);
    }
}

TComponent::~TComponent() {
    // Destroy owned components newest first; each one unlinks itself.
    while (!FComponents.empty())
        delete FComponents.back();
    // Iterates a snapshot, so a watcher's Notification cannot disturb the walk. Removing this from
    // the watcher's own list stops it from later notifying a freed component.
    for (TComponent* watcher : std::vector<TComponent*>(FFreeNotifies)) {
        watcher->Notification(this, TOperation::opRemove);
        watcher->RemoveFreeNotification(this);
    }
    if (FOwner) {
        auto& list = FOwner->FComponents;
        // Erased before the notifications, so the siblings notified below no longer include this
        // one.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // The owner hears of it too (the application forgets its main form).
        FOwner->Notification(this, TOperation::opRemove);
        for (TComponent* sibling : list)
            sibling->Notification(this, TOperation::opRemove);
    }
}

void TComponent::SetDesigning(bool Value) {
    FDesigning = Value;
    for (TComponent* component : FComponents)
        component->SetDesigning(Value);
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
    // Unnamed components have an empty name, so without this check an empty search would return
    // the first unnamed one. Only direct children are searched, and the first of any duplicate
    // names wins.
    if (AName.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (component->FName == AName)
            return component;
    return nullptr;
}

// The link is recorded on both sides, once each, so whichever of the two is freed first notifies
// the other. Null and self are ignored.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent),
                        FFreeNotifies.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

// Every name that reaches this point is unknown.
void TComponent::ReadProperty(TPropertyReader& Reader) {
    Reader.FailUnknown();
}

bool TComponent::InsertLayoutChild(TComponent*) {
    return false;
}
