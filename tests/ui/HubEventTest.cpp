/*
 * Checks how the hub's events deliver a raise to their subscribers. A recorder subscribes one of
 * its handlers to an event, a hub method such as Update_ROOM raises that event, and the handler
 * appends a tagged string to the recorder's list for the test to compare. The cases cover order,
 * double subscription, removal, disabled or destroyed targets, and a subscriber removed during a
 * raise. Delivery happens inside the raising call, so the results are read straight after it
 * without stepping the app.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"

namespace tarrow::test {
namespace {

/// Records what it heard, and which hub events it is subscribed to while enabled.
class Recorder : public Component {
 public:
  // Empty unless make is asked for a listening recorder. With it empty, enabling and disabling
  // leave the hub alone and the test subscribes by hand.
  Ref<CnCCEvents> hub;
  // The prefix names the handler that ran, which tells two handlers on the same event apart.
  std::vector<std::string> heard;
  std::vector<std::string>* journal = nullptr;  ///< shared by several recorders, to show order

  // Must mirror OnDisable exactly, because an unsubscribe matches on both target and handler. A
  // mismatch would leave a subscription behind at every disable.
  void OnEnable() override {
    if (hub) hub->infomananger.subscribe(this, &Recorder::onInfo);
  }
  void OnDisable() override {
    if (hub) hub->infomananger.unsubscribe(this, &Recorder::onInfo);
  }
  void onInfo(const std::string& msg) { heard.push_back("info:" + msg); }
  void onOther(const std::string& msg) { heard.push_back("other:" + msg); }
  void onRoom(int cards) {
    heard.push_back("room:" + std::to_string(cards));
    if (journal) journal->push_back(gameObject().name());
  }
  void onSave() { heard.push_back("save"); }
};

struct HubFixture : ::testing::Test {
  App app;
  CnCCEvents* hub = app.createObject("hub")->addComponent<CnCCEvents>();
  Recorder* make(const std::string& name, bool listenWhileEnabled = false) {
    auto* r = app.createObject(name)->addComponent<Recorder>();
    if (listenWhileEnabled) {
      // The hub is still empty when the component is added, so an OnEnable at that point
      // subscribes nothing. Switching off, setting the hub and switching on again runs OnEnable
      // with the hub in place.
      r->setEnabled(false);
      r->hub = hub;
      r->setEnabled(true);
    }
    return r;
  }
};

TEST_F(HubFixture, RaisesReachSubscribersInSubscriptionOrder) {
  auto* a = make("a");
  auto* b = make("b");
  auto* c = make("c");
  std::vector<std::string> order;
  for (auto* r : {a, b, c}) r->journal = &order;
  // Created as a, b, c but subscribed as b, c, a, so an event that sorted by creation would fail.
  hub->upd_room.subscribe(b, &Recorder::onRoom);
  hub->upd_room.subscribe(c, &Recorder::onRoom);
  hub->upd_room.subscribe(a, &Recorder::onRoom);
  hub->Update_ROOM(1);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"})) << "not creation order, not address order";
  EXPECT_EQ(a->heard, std::vector<std::string>{"room:1"});
  // A later subscription of an earlier-heard target goes to the back.
  hub->upd_room.unsubscribe(b, &Recorder::onRoom);
  hub->upd_room.subscribe(b, &Recorder::onRoom);
  // Drops the b, c, a of the first raise so that the next comparison sees the second raise alone.
  order.clear();
  hub->Update_ROOM(1);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));
}

TEST_F(HubFixture, SubscribingTwiceAndUnsubscribingOnceStillHearsOnce) {
  auto* r = make("r");
  hub->messenger.subscribe(r, &Recorder::onOther);
  hub->messenger.subscribe(r, &Recorder::onOther);
  hub->MsgSucess("x");
  EXPECT_EQ(r->heard.size(), 2u) << "each subscription hears the raise";
  r->heard.clear();
  // Takes away one of the two equal subscriptions, so "y" is heard once. The second unsubscribe
  // below removes the other, and "z" is not heard.
  hub->messenger.unsubscribe(r, &Recorder::onOther);
  hub->MsgSucess("y");
  EXPECT_EQ(r->heard, std::vector<std::string>{"other:y"});
  hub->messenger.unsubscribe(r, &Recorder::onOther);
  hub->MsgSucess("z");
  EXPECT_EQ(r->heard, std::vector<std::string>{"other:y"});
}

TEST_F(HubFixture, UnsubscribeRemovesOnlyTheEqualPair) {
  auto* a = make("a");
  auto* b = make("b");
  hub->infomananger.subscribe(a, &Recorder::onInfo);
  hub->infomananger.subscribe(a, &Recorder::onOther);
  hub->infomananger.subscribe(b, &Recorder::onInfo);
  // Of the three pairs, (a, onOther) shares its target with the removed one and (b, onInfo) shares
  // its handler. Comparing just one half of the pair would remove too much.
  hub->infomananger.unsubscribe(a, &Recorder::onInfo);
  hub->infoMananger("m");
  EXPECT_EQ(a->heard, std::vector<std::string>{"other:m"}) << "same target, other handler stays";
  EXPECT_EQ(b->heard, std::vector<std::string>{"info:m"}) << "same handler, other target stays";
}

TEST_F(HubFixture, RaisingWithNoSubscriberDoesNothing) {
  // The calls below have no result to check; the test passes them by getting through without a
  // crash.
  EventConfig* menu = app.createObject("menu")->addComponent<EventConfig>();
  menu->Coins(5);
  menu->refreshBD();
  hub->AttConfig();
  hub->AttPlayers();
  hub->addFriend("ana");
  EXPECT_EQ(hub->saveMenu.subscriberCount(), 0u);
}

TEST_F(HubFixture, ADisabledSubscriberDoesNotReactAndAnEnabledOneDoes) {
  auto* hidden = make("hidden", true);
  auto* shown = make("shown", true);
  // Switches off the whole object, not the component as make does, and the recorder must fall
  // silent all the same.
  hidden->gameObject().setActive(false);
  hub->infoMananger("Servidor Lotado");
  EXPECT_TRUE(hidden->heard.empty());
  EXPECT_EQ(shown->heard, std::vector<std::string>{"info:Servidor Lotado"});
}

TEST_F(HubFixture, ADestroyedSubscriberIsSkipped) {
  auto* gone = make("gone");
  auto* stays = make("stays");
  hub->upd_room.subscribe(gone, &Recorder::onRoom);
  hub->upd_room.subscribe(stays, &Recorder::onRoom);
  // This recorder has no hub reference, so its OnDisable does not unsubscribe it. The event still
  // holds the entry and has to skip it by itself.
  app.destroy(&gone->gameObject());
  app.step();
  hub->Update_ROOM(1);  // must not reach the destroyed one
  EXPECT_EQ(stays->heard, std::vector<std::string>{"room:1"});
}

/// Leaves the hub's saveMenu event, taking another subscriber with it.
struct Leaver : Component {
  CnCCEvents* hub = nullptr;
  Recorder* other = nullptr;
  void leave() { hub->saveMenu.unsubscribe(other, &Recorder::onSave); }
};

// Leaver subscribes first, so b is removed before its turn in the first raise and yet still hears
// it. The second raise reaches leaver and a, giving a two entries and b one. It also unsubscribes
// b a second time, which must do no harm.
TEST_F(HubFixture, ARaiseReachesWhomItHadAtItsStart) {
  auto* leaver = app.createObject("leaver")->addComponent<Leaver>();
  auto* a = make("a");
  auto* b = make("b");
  leaver->hub = hub;
  leaver->other = b;
  hub->saveMenu.subscribe(leaver, &Leaver::leave);
  hub->saveMenu.subscribe(a, &Recorder::onSave);
  hub->saveMenu.subscribe(b, &Recorder::onSave);
  hub->AttConfig();
  hub->AttConfig();
  EXPECT_EQ(a->heard.size(), 2u);
  EXPECT_EQ(b->heard.size(), 1u) << "b was removed during the first raise, after it had begun";
}

}  // namespace
}  // namespace tarrow::test
