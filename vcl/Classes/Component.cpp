/*
 * Implements the component ownership tree and free notification. Each owner keeps its owned
 * components in FComponents: InsertComponent and RemoveComponent move a component between owners
 * and broadcast Notification, which cascades through the owner's whole subtree. Destruction runs
 * in a fixed order: Destroying flags the subtree, free-notification partners are told, owned
 * components are deleted last-first, and finally the owner drops this one. Partners with different
 * owners list each other in FFreeNotifies, while partners sharing an owner only set
 * FSiblingNotifies so that the owner's opRemove broadcast reaches them.
 */
#include "vcl/Classes/Component.h"

#include <algorithm>

#include "vcl/Classes/Lists.h"
#include "vcl/SysUtils.h"

namespace vcl {

// The name is still empty at this point, so InsertComponent skips its duplicate-name check.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

// Destroying comes first so the whole subtree is already csDestroying when partners and the owner
// are notified.
TComponent::~TComponent() {
    Destroying();
    // Partners hear of us, the most recently registered first.
    while (!FFreeNotifies.empty()) {
        // Popped before the calls so the loop always advances; the partner's
        // Notification(opRemove) also drops this from the partner's own list.
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        other->Notification(this, opRemove);
        other->RemoveNotification(this);
    }
    // Owned components go while FOwner is still set; the owner's opRemove for this one comes last.
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) TList::Error(index);
    return FComponents[static_cast<size_t>(index)];
}

// Case-insensitive linear search; an empty name never matches, so unnamed components cannot be
// found.
TComponent* TComponent::FindComponent(const std::string& AName) const {
    if (AName.empty()) return nullptr;
    const std::string key = UpperCase(AName);
    for (TComponent* c : FComponents)
        if (UpperCase(c->FName) == key) return c;
    return nullptr;
}

// A change of case only still reaches the check, where FindComponent returns this component itself
// and the name is allowed.
void TComponent::SetName(const std::string& NewName) {
    if (NewName == FName) return;
    if (FOwner && !NewName.empty()) {
        TComponent* other = FOwner->FindComponent(NewName);
        if (other && other != this)
            throw Exception(Format("A component named %s already exists", {NewName}));
    }
    FName = NewName;
}

// Insert and Remove touch only the list and FOwner and send no notification; Remove clears FOwner
// even when the component was not in the list.
void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end()) FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

// The previous owner's tree hears opRemove before this owner's tree hears opInsert, and AComponent
// is already in FComponents by then, so it hears its own insertion.
void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
        throw Exception(Format("A component named %s already exists", {AComponent->FName}));
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    if (HasState(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

// Notification runs before Remove, so the departing component is still in FComponents and hears
// its own opRemove.
void TComponent::RemoveComponent(TComponent* AComponent) {
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

// Removing before delete clears c->FOwner, so the child's destructor does not remove itself from
// this owner a second time.
void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        // Taken out first: siblings are not told through the owner, except
        // of one that asked for free notification (its partners may share
        // this owner and were never registered).
        if (c->FSiblingNotifies || c->HasState(csFreeNotification))
            RemoveComponent(c);
        else
            Remove(c);
        delete c;
    }
}

// Partners are mutual: A pushes B and calls B->FreeNotification(A); B pushes A and calls
// A->FreeNotification(B), which finds B already listed, so the recursion stops after one round
// trip.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (FOwner && AComponent->FOwner == FOwner) {
        // The owner tells them: when this one is freed alone, and when the
        // owner frees it.
        FSiblingNotifies = true;
        AComponent->FSiblingNotifies = true;
        return;
    }
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FreeNotification(this);
    }
    SetComponentStateFlag(csFreeNotification, true);
}

// The csFreeNotification flag is cleared once the partner list is empty.
void TComponent::RemoveNotification(TComponent* AComponent) {
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
    if (FFreeNotifies.empty()) SetComponentStateFlag(csFreeNotification, false);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

// On opRemove the departing component is dropped from this one's partner list, so it is never
// notified through a dangling pointer.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveNotification(AComponent);
    // Copy: a handler may destroy or insert components while we walk.
    std::vector<TComponent*> owned = FComponents;
    for (TComponent* c : owned)
        if (std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end())
            c->Notification(AComponent, Operation);
}

// The guard stops repeated walks when several paths reach the same subtree.
void TComponent::Destroying() {
    if (HasState(csDestroying)) return;
    SetComponentStateFlag(csDestroying, true);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::SetDesigning(bool Value) {
    SetComponentStateFlag(csDesigning, Value);
    for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::Loaded() { SetComponentStateFlag(csLoading, false); }

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on) {
    if (on)
        FComponentState |= flag;
    else
        FComponentState &= ~static_cast<TComponentState>(flag);
}

} // namespace vcl
