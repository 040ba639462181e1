/*
 * Tests how TComponent owners free the components they own, how freed components are removed from
 * their owner, and how free notifications reach other components. TProbe records its destruction
 * and the loss of its Partner in the shared journal. The tests that check the order of these
 * events clear the journal first. Components created with new and given an owner are freed by that
 * owner, so only the roots are deleted or live on the stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

using namespace vcl;

namespace {

// Shared by every test; an entry is added in the order the events happen.
std::vector<std::string> journal;

class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner, std::string tag) : TComponent(owner), Tag(std::move(tag)) {}
    // The entry is added in the destructor body, which runs before TComponent's destructor frees
    // the owned components. So an owner is logged before what it owns.
    ~TProbe() override { journal.push_back("destroy " + Tag); }
    std::string Tag;
    TComponent* Partner = nullptr;

protected:
    // The base handling runs first. Partner is cleared only when the removed component is the one
    // it points to, so a later read never sees a freed object.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == Partner) {
            journal.push_back(Tag + " lost partner");
            Partner = nullptr;
        }
    }
};

} // namespace

// root is logged first, then its components in reverse order of insertion: b before a.
TEST(TComponent, OwnerDestroysOwnedComponentsLastInsertedFirst) {
    journal.clear();
    auto* root = new TProbe(nullptr, "root");
    new TProbe(root, "a");
    new TProbe(root, "b");
    EXPECT_EQ(root->ComponentCount(), 2);
    delete root;
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy root", "destroy b", "destroy a"}));
}

TEST(TComponent, ExplicitlyFreedComponentLeavesItsOwnerAndSiblingsHear) {
    journal.clear();
    TProbe root(nullptr, "root");
    auto* a = new TProbe(&root, "a");
    auto* b = new TProbe(&root, "b");
    a->Partner = b;
    // Freeing b directly takes it off root's list and clears a's Partner.
    delete b;
    EXPECT_EQ(a->Partner, nullptr);
    EXPECT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(root.Components(0), a);
}

TEST(TComponent, FreeNotificationReachesPartnersWithOtherOwners) {
    journal.clear();
    TProbe left(nullptr, "left"), right(nullptr, "right");
    auto* x = new TProbe(&left, "x");
    auto* y = new TProbe(&right, "y");
    x->Partner = y;
    // y has a different owner, so only this registration makes deleting y notify x. Afterwards x
    // no longer carries csFreeNotification.
    y->FreeNotification(x);
    delete y;
    EXPECT_EQ(x->Partner, nullptr);
    EXPECT_FALSE(x->HasState(csFreeNotification));
}

TEST(TComponent, AnOwnerFreeingAPartnerTellsTheSiblingsThatAskedAndOnlyThen) {
    for (bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        journal.clear();
        auto* root = new TProbe(nullptr, "root");
        auto* a = new TProbe(root, "a");
        auto* b = new TProbe(root, "b"); // freed first
        a->Partner = b;
        if (asked) b->FreeNotification(a);
        delete root;
        // When asked, a hears of b's removal before b's own destructor body runs. Without asking,
        // an owner's teardown notifies no one.
        const std::vector<std::string> told = {"destroy root", "a lost partner", "destroy b", "destroy a"};
        const std::vector<std::string> untold = {"destroy root", "destroy b", "destroy a"};
        EXPECT_EQ(journal, asked ? told : untold);
    }
}

TEST(TComponent, NamesAreUniqueAmongSiblingsWithoutRegardToCase) {
    TProbe root(nullptr, "root");
    auto* a = new TProbe(&root, "a");
    auto* b = new TProbe(&root, "b");
    a->SetName("Query1");
    try {
        // The name differs only in case, so it clashes with Query1. It is refused with an
        // Exception, and b keeps an empty name.
        b->SetName("QUERY1");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A component named QUERY1 already exists");
    }
    EXPECT_EQ(b->GetName(), "");
    EXPECT_EQ(root.FindComponent("query1"), a);
}

TEST(TComponent, DestroyingMarksOwnedComponents) {
    TProbe root(nullptr, "root");
    auto* a = new TProbe(&root, "a");
    // Destroying on the owner also marks each owned component with csDestroying.
    root.Destroying();
    EXPECT_TRUE(a->HasState(csDestroying));
}
