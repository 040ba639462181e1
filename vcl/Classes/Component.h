#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Classes/Object.h"
#include "vcl/Classes/Persistent.h"

namespace vcl {

enum TComponentStateFlag : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csFreeNotification = 1u << 5,
};
// A set of TComponentStateFlag values.
using TComponentState = uint32_t;

enum class TOperation { opInsert, opRemove };
constexpr TOperation opInsert = TOperation::opInsert;
constexpr TOperation opRemove = TOperation::opRemove;

// Base of every component. A component owns the components created with it as
// owner and destroys them (last inserted first) when it is destroyed. Owned
// components' names are unique within their owner. Components on each other's
// free-notification lists are told when the other goes away.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TComponent* GetOwner() const { return FOwner; }
    TComponent* Owner() const { return FOwner; }

    const std::string& GetName() const { return FName; }
    const std::string& Name() const { return FName; }
    // Raises "A component named %s already exists" when a sibling has the name
    // (names compare without regard to ASCII case).
    virtual void SetName(const std::string& NewName);

    TComponentState ComponentState() const { return FComponentState; }
    bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const std::string& AName) const;

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Destroys every owned component, the last inserted first.
    void DestroyComponents();

    // Both sides hear (Notification opRemove) when the other is destroyed.
    // Partners with the same owner hear through the owner, also when the
    // owner destroys them.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Marks this component and everything it owns as being destroyed.
    void Destroying();
    void SetDesigning(bool Value);
    // Called after the component was read from a stream; clears csLoading.
    virtual void Loaded();

    // --- streaming -------------------------------------------------------------
    // The components written as this one's children when Root is written.
    // The base has none; a root that holds components lists those it owns.
    virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
    // The handler an event property named in a form file refers to, or null.
    // A root that loads form files with events supplies its handlers here.
    virtual const std::any* FindHandler(const std::string& /*Name*/) const { return nullptr; }
    // A form file read places a component written inside another in it;
    // controls take it as their parent, other components ignore it.
    virtual void SetParentComponent(TComponent* /*Parent*/) {}
    // The name of the handler an event property was bound to by name (by a
    // form file or BindEvent); "" when none. Only events bound by name are
    // stored: a handler assigned in code has no name.
    std::string EventHandlerName(const std::string& Property) const;
    void SetEventHandlerName(const std::string& Property, const std::string& Handler);
    // The design position, stored as Left and Top when not zero.
    int32_t DesignLeft() const { return FDesignLeft; }
    int32_t DesignTop() const { return FDesignTop; }
    void SetDesignPosition(int32_t Left, int32_t Top) {
        FDesignLeft = Left;
        FDesignTop = Top;
    }

protected:
    void DefineProperties(TFiler* Filer) override;
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void SetComponentStateFlag(TComponentStateFlag flag, bool on);

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::string FName;
    TComponentState FComponentState = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    // A partner with the same owner asked to be told of this one's end.
    bool FSiblingNotifies = false;
    std::vector<std::pair<std::string, std::string>> FEventNames;
    int32_t FDesignLeft = 0;
    int32_t FDesignTop = 0;

    friend class TComponentAccess;
    friend class TReader;
    friend class TWriter;
};

} // namespace vcl
