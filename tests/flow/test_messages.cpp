// The on-screen messages: the pop-up texts' scale over time and the replaceable tutorial text.
#include "flow/main_text.h"
#include "flow/sub_text.h"
#include "flow/tutorial.h"
#include "flow_fixture.h"
#include "platform/core/transform.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

// Builds the pop-up and tutorial texts on bare objects in code and steps them by sixtieths of a
// second, looking at their state at chosen moments. Make sets up an object with a known full size,
// a test puts a message on it, and Scale and FontSize read back what the component did to its
// transform and its Text.
class MessagesTest : public FlowTest {
 protected:
  template <class T>
  static T* Make(const std::string& name, std::vector<std::string> phrases = {}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    // Inactive until phrases, font size and scale are set, so the component first runs with them
    // in place; scale 2 and size 100 are what a shown message returns to.
    go->SetActive(false);
    go->AddComponent<engine::Text>()->fontSize = 100.0f;
    T* c = go->AddComponent<T>();
    // Only SubText takes phrases; for another T the argument is ignored.
    if constexpr (std::is_same_v<T, SubText>) c->texts = phrases;
    go->transform()->SetLocalScale(engine::Vector3(2.0f));
    go->SetActive(true);
    return c;
  }
  static float Scale(engine::Component* c) { return c->transform()->localScale().y; }
  static float FontSize(engine::Component* c) { return c->GetComponent<engine::Text>()->fontSize; }
};

TEST_F(MessagesTest, TheMainTextPopsUpHangsCollapsesAndFreezesWhilePaused) {
  auto* main = Make<MainText>("Main Text");
  EXPECT_EQ(Scale(main), 0.0f) << "hidden until a message";
  EXPECT_EQ(FontSize(main), 0.0f);
  main->PutText("二段跳");
  EXPECT_EQ(main->GetComponent<engine::Text>()->text, "二段跳");
  EXPECT_EQ(Scale(main), 2.0f);
  EXPECT_EQ(FontSize(main), 100.0f) << "the text's size follows the scale";
  Frames(30);  // 0.5 s at rate 0.1
  EXPECT_GT(Scale(main), 1.8f);
  engine::Time::timeScale = 0.0f;
  const float paused = Scale(main);
  Frames(60);
  EXPECT_EQ(Scale(main), paused);
  engine::Time::timeScale = 1.0f;
  // 30 running frames before the pause and 12 after it make 0.7 s.
  Frames(12);  // past 0.6 s: rate 30
  EXPECT_EQ(main->speed(), 30.0f);
  Frames(20);
  EXPECT_LT(Scale(main), 0.01f);
  EXPECT_LT(FontSize(main), 0.5f);
}

// A new PutText does not cancel the removal an earlier one scheduled. The second message comes at
// frame 18, yet the target scale drops to zero between frames 29 and 31, counted from the first.
TEST_F(MessagesTest, ASecondKillsTextIsCutShortByTheFirstKillsRemoval) {
  auto* sub = Make<SubText>("Sub Text", {"Nice!"});
  sub->PutText();
  EXPECT_EQ(sub->GetComponent<engine::Text>()->text, "Nice!") << "one phrase: always that one";
  Frames(18);  // 0.3 s
  sub->PutText();
  EXPECT_EQ(sub->desiredScale(), sub->maxSize());
  Frames(11);  // 0.48 s after the first
  EXPECT_EQ(sub->desiredScale(), sub->maxSize());
  Frames(2);  // 0.52 s: the first message's DelayRemove
  EXPECT_EQ(sub->desiredScale(), engine::Vector3(0.0f)) << "0.2 s into the second message";
}

TEST_F(MessagesTest, TheTutorialTextCanBeReplaced) {
  engine::GameObject* go = engine::GameObject::Create("Tutorial");
  go->SetActive(false);
  auto* text = go->AddComponent<engine::Text>();
  auto* tutorial = go->AddComponent<Tutorial>();
  tutorial->text = text;
  go->SetActive(true);
  EXPECT_EQ(Tutorial::Instance.get(), tutorial);
  tutorial->AddText("Slide under the bar");
  EXPECT_EQ(text->text, "Slide under the bar");
}

// The sword level's hints woken by its trigger zones as the player gets there: one at a time, the
// newest wins and the one before goes (it used to stay, and stack under the next).
TEST_F(MessagesTest, TheLevelsHintsShowOneAtATime) {
  ASSERT_TRUE(Load("Level6"));
  Frames(2);
  auto shown = [] {
    std::vector<std::string> out;
    for (const char* h : {"Pickup", "Swing", "Block", "Throw", "Finish"})
      if (engine::GameObject* go = Find(std::string("Canvas/Hint ") + h); go && go->activeInHierarchy()) out.push_back(h);
    return out;
  };
  ASSERT_EQ(shown(), std::vector<std::string>{"Pickup"});
  for (const char* next : {"Swing", "Block", "Throw", "Finish"}) {
    Find(std::string("Canvas/Hint ") + next)->SetActive(true);  // as its zone's trigger does
    Frames(1);
    EXPECT_EQ(shown(), std::vector<std::string>{next});
  }
  // A text the level's data gives the hint line takes its turn too.
  Tutorial::Instance->AddText("Slide under the bar");
  Frames(1);
  EXPECT_TRUE(shown().empty());
  Find("Canvas/Hint Swing")->SetActive(true);
  Frames(1);
  EXPECT_EQ(Tutorial::Instance->text->text, "");
  EXPECT_EQ(shown(), std::vector<std::string>{"Swing"});
}

}  // namespace
}  // namespace game::testing
