/*
 * Checks sprite::Group and LayeredGroup: ordering by layer, updates that run over the list as it
 * stood at the start, kill removing a sprite from all its groups, and draw order. Probe records
 * each update in a static log, which SetUp clears so every test starts with it empty. Its action
 * lets a test change groups in the middle of an update.
 */
#include "sprite/group.h"

#include <functional>
#include <string>

#include "media_fixture.h"

using sprite::Group;
using sprite::LayeredGroup;
using sprite::Sprite;
using sprite::SpritePtr;
using sprite::UpdateArgs;

namespace {

// A sprite that logs its updates and runs an optional action during them.
class Probe : public Sprite {
 public:
  explicit Probe(std::string name, std::optional<int> layer = std::nullopt) : name(std::move(name)) {
    // nullopt leaves the layer unset, so LayeredGroup chooses it when the sprite is added.
    _layer = layer;
  }
  void update(const UpdateArgs& args) override {
    log.push_back(name);
    if (action) action(args);
  }
  std::string name;
  std::function<void(const UpdateArgs&)> action;
  // Shared by every Probe, so it holds the order of updates across all of them.
  static inline std::vector<std::string> log;
};

std::shared_ptr<Probe> probe(std::string name, std::optional<int> layer = std::nullopt) {
  return std::make_shared<Probe>(std::move(name), layer);
}

std::vector<std::string> names(const Group& g) {
  std::vector<std::string> out;
  // The cast assumes every sprite in g is a Probe.
  for (const auto& s : g.sprites()) out.push_back(static_cast<Probe&>(*s).name);
  return out;
}

class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override { Probe::log.clear(); }
};

}  // namespace

TEST_F(GroupTest, LayeredOrderIsByLayerThenByAdding) {
  LayeredGroup g;
  g.add(probe("first 1", 1));
  g.add(probe("2", 2));
  g.add(probe("0", 0));
  g.add(probe("second 1", 1));
  auto none = probe("none");
  g.add(none);
  // The unlayered sprite gets layer 0 and goes after "0" because it was added later; ties keep the
  // order of adding.
  EXPECT_EQ(names(g), (std::vector<std::string>{"0", "none", "first 1", "second 1", "2"}));
  EXPECT_EQ(none->_layer, 0);  // written back
  g.add(g.sprites()[0]);       // already in: keeps its place
  EXPECT_EQ(g.size(), 5u);
}

TEST_F(GroupTest, UpdateWorksOnTheListTakenAtTheStart) {
  LayeredGroup g;
  auto a = probe("a"), b = probe("b"), c = probe("c");
  auto late = probe("late");
  a->action = [&](const UpdateArgs& args) {
    ASSERT_EQ(args.group, &g);
    // The group's list was taken when update began, so late is skipped in this pass, while b is
    // still updated after being killed.
    args.group->add(late);  // first updated in the next pass
    b->kill();              // not yet reached: still updated in this pass
  };
  c->action = [&](const UpdateArgs&) { c->kill(); };
  g.add(a);
  g.add(b);
  g.add(c);
  g.update({&g});
  EXPECT_EQ(Probe::log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(names(g), (std::vector<std::string>{"a", "late"}));
  Probe::log.clear();
  a->action = nullptr;
  g.update({&g});
  EXPECT_EQ(Probe::log, (std::vector<std::string>{"a", "late"}));
}

TEST_F(GroupTest, KillRemovesFromAllGroupsButTheObjectLivesOn) {
  auto s = probe("s");
  s->kill();  // in no group: nothing happens
  EXPECT_FALSE(s->alive());
  Group plain;
  LayeredGroup layered;
  layered.add(s);
  plain.add(s);
  EXPECT_TRUE(s->alive());
  // groups() lists the groups in the order the sprite joined them.
  EXPECT_EQ(s->groups(), (std::vector<Group*>{&layered, &plain}));
  const long held = s.use_count();
  s->kill();
  EXPECT_FALSE(s->alive());
  EXPECT_TRUE(plain.empty());
  // An empty group converts to false.
  EXPECT_FALSE(layered);
  // Each group held one reference, so killing it drops the count by 2 while s keeps the object
  // alive.
  EXPECT_EQ(s.use_count(), held - 2);
  EXPECT_EQ(s->name, "s");
}

TEST_F(GroupTest, KillOfTheLastHolderDuringUpdateIsSafe) {
  LayeredGroup g;
  g.add(probe("a"));
  g.add(probe("b"));
  static_cast<Probe&>(*g.sprites()[0]).action = [&](const UpdateArgs&) {
    // Kills every sprite, even those only the group holds, yet b is still updated afterwards.
    for (const auto& s : g.sprites()) s->kill();
  };
  g.update();
  EXPECT_EQ(Probe::log, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(g.empty());
}

TEST_F(GroupTest, GroupDestroyedFirstLeavesTheSpriteInNone) {
  auto s = probe("s");
  {
    Group g;
    g.add(s);
  }
  // Destroying the group takes the sprite out of it, so a later kill has nothing to remove.
  EXPECT_FALSE(s->alive());
  s->kill();
}

TEST_F(GroupTest, DrawPutsHigherLayersOnTop) {
  LayeredGroup g;
  auto top = probe("top", 5), bottom = probe("bottom", 1);
  top->image = media::Surface::create(2, 2);
  top->image.fill({0, 0, 255, 255});
  top->rect = {1, 1, 2, 2};
  bottom->image = media::Surface::create(3, 3);
  bottom->image.fill({255, 0, 0, 255});
  bottom->rect = {0, 0, 3, 3};
  g.add(top);
  g.add(bottom);
  media::Surface screen = media::Surface::create(4, 4);
  // top is added first but drawn last, because layer 5 is above layer 1. 1, 1 shows blue, and 3, 3
  // lies outside both sprites.
  g.draw(screen);
  EXPECT_EQ(screen.get_at(0, 0), media::Color(255, 0, 0, 255));
  EXPECT_EQ(screen.get_at(2, 2), media::Color(0, 0, 255, 255));
  EXPECT_EQ(screen.get_at(1, 1), media::Color(0, 0, 255, 255));
  EXPECT_EQ(screen.get_at(3, 3), media::Color(0, 0, 0, 0));
}
