// The input layer's merging of sources and the headless input script.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_script.h"

using namespace engine;

TEST(InputLayer, ButtonEdgesLastOneFrameAndTapsBetweenFramesCount) {
  // The input state is static and shared by all tests in the process, so each test that uses it
  // resets it before and after.
  Input::Reset();
  auto& src = Input::Source("test");
  src.Press("Jump");
  // Queries answer for the current frame; what a source reported since the last call becomes
  // visible here.
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  src.Release("Jump");
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
  // Pressed and released between two frames: one down and one up.
  src.Press("Use");
  // Both edges are kept although the button is already up again, so a quick tap is not lost at a
  // low frame rate.
  src.Release("Use");
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetButtonDown("Use"));
  EXPECT_TRUE(Input::GetButtonUp("Use"));
  EXPECT_FALSE(Input::GetButton("Use"));
  Input::Reset();
}

TEST(InputLayer, AxesFromSeveralSourcesAddAndMovementAxesClamp) {
  Input::Reset();
  Input::Source("keyboard").SetAxis("Horizontal", 1.0f);
  Input::Source("touch").SetAxis("Horizontal", 0.6f);
  Input::Source("keyboard").SetAxis("Mouse X", 3.0f);
  Input::Source("touch").SetAxis("Mouse X", 2.0f);
  Input::BeginFrame();
  // The sum 1.0 + 0.6 is cut to 1, while the mouse axis below keeps its full 3 + 2 = 5.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 5.0f);
  // An axis that no source has set reads as zero.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
  Input::Reset();
}

// Typed text keeps every character between its quotes: leading spaces, a tab, a quote, a '#'.
TEST(InputScriptParser, TextLinesKeepTheirCharactersExactly) {
  InputScript s;
  std::string err;
  // The '#' inside the quotes is text and the one after them starts a comment. The last line shows
  // that empty text is still an event.
  ASSERT_TRUE(s.Parse("0.5 text \" fps 1\"\n0.6 text \"a\\tb \\\"#\\\\\"  # comment\n0.7 text \"\"\n", "run.txt", err)) << err;
  ASSERT_EQ(s.events().size(), 3u);
  EXPECT_EQ(s.events()[0].kind, InputScript::Event::Kind::Text);
  EXPECT_EQ(s.events()[0].name, " fps 1");
  EXPECT_EQ(s.events()[1].name, "a\tb \"#\\");
  EXPECT_EQ(s.events()[2].name, "");
  EXPECT_EQ(s.events()[1].line, 2);
}

TEST(InputScriptParser, ReadsEventsWithQuotedNamesAndComments) {
  InputScript s;
  std::string err;
  ASSERT_TRUE(s.Parse("# warm up\n0 axis Vertical 1\n0.5 down Jump  # hop\n\n0.6 up Jump\n1 axis \"Mouse X\" -2.5\n",
                      "run.txt", err))
      << err;
  ASSERT_EQ(s.events().size(), 4u);
  EXPECT_EQ(s.events()[3].name, "Mouse X");
  EXPECT_FLOAT_EQ(s.events()[3].value, -2.5f);
  EXPECT_EQ(s.events()[1].kind, InputScript::Event::Kind::Down);
  // Comment lines and blank lines give no event but are counted, and numbering starts at 1.
  EXPECT_EQ(s.events()[1].line, 3);

  Input::Reset();
  // Applies the events at 0 and 0.5 s; the release at 0.6 s waits for the next call.
  s.ApplyUntil(0.55);
  Input::BeginFrame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  s.ApplyUntil(2.0);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  // A look axis is the motion of a 1/60 s frame: this "frame" spans the second since it was set.
  EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), -2.5f * 60.0f, 1e-3f);
  EXPECT_TRUE(s.finished());
  Input::Reset();
}

// Each case pairs a script with a fragment of its message, including the line number. The time
// must be a number and not negative.
TEST(InputScriptParser, BadLinesGiveTheLineNumberAndReason) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"0 down Jump\nsoon down Jump\n", "run.txt:2: expected a time"},
      {"0 axis Vertical\n", "run.txt:1: expected: <seconds> axis"},
      {"0 axis Vertical fast\n", "run.txt:1: expected a number"},
      {"0 press Jump\n", "run.txt:1: unknown event \"press\""},
      {"\n\n1 down \"Mouse X\n", "run.txt:3: unterminated"},
      {"-1 down Jump\n", "run.txt:1: expected a time"},
      {"1\n", "run.txt:1: expected axis, down, up, key, pad or text"},
      {"0 key Down sideways\n", "run.txt:1: expected: <seconds> key <name> down|up"},
      {"0 text fps 1\n", "run.txt:1: expected: <seconds> text \"characters\""},
      {"0 text \"fps 1\n", "run.txt:1: unterminated quoted text"},
      {"0 text \"fps\" 1\n", "run.txt:1: unexpected words after the quoted text"},
      {"0 text \"a\\qb\"\n", "run.txt:1: unknown escape \\q"},
      {"soon text \"a\"\n", "run.txt:1: expected a time"},
  };
  for (auto& c : cases) {
    InputScript s;
    std::string err;
    EXPECT_FALSE(s.Parse(c.text, "run.txt", err)) << c.text;
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err;
    // A failed parse keeps nothing, not even the valid first line of the first case.
    EXPECT_TRUE(s.events().empty());
  }
}
