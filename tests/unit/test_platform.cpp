// The platform layer: programs are found on PATH and started from argument vectors, never in
// secure mode; the www command's address rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/output.h"
#include "output_capture.h"
#include "core/platform/platform.h"
#include "core/platform/runtime_library.h"
#include "core/preferences.h"
#include "core/runtime.h"

// run_and_capture answers 1 for a program that ran and exited with zero, and 0 both for one that
// exits nonzero and for a name that can't be found.
TEST(Platform, ProgramsRunFromAnArgumentVectorWithTheirWordsIntact) {
    std::string out;
    // The words reach the program unchanged: no shell splits or expands them.
    ASSERT_EQ(run_and_capture({"printf", "%s|", "a b", "$(echo x)", ";rm"}, &out), 1);
    // printf uses its format again for each remaining argument, so three words give three pieces,
    // each closed by a bar. Had "a b" been split at the space, the output would start with a|b|
    // instead.
    EXPECT_EQ(out, "a b|$(echo x)|;rm|");
    EXPECT_EQ(run_and_capture({"false"}, &out), 0);
    EXPECT_EQ(run_and_capture({"no-such-program-qx"}, &out), 0);
}

TEST(Platform, MissingProgramsAndSecureModeStartNothing) {
    CaptureOutput capture;
    EXPECT_EQ(spawn_detached({"no-such-program-qx"}), 0);
    EXPECT_EQ(captured_output, " *** can't find the program `no-such-program-qx'\n");
    // Emptied so that the search at the end can match only text written while secure mode was on.
    captured_output.clear();
    // This flag is global. It goes back to 0 before the last checks, and the checks in between are
    // EXPECTs, which carry on after a failure, so the reset is still reached.
    secure_mode = 1;
    std::string out;
    EXPECT_EQ(run_and_capture({"printf", "x"}, &out), 0);
    EXPECT_EQ(spawn_detached({"true"}), 0);
    EXPECT_EQ(open_with_system("http://example.org"), 0);
    EXPECT_EQ(open_in_text_editor("/tmp/x"), 0);
    secure_mode = 0;
    // printf would have written x here, so an empty string shows that it never ran.
    EXPECT_EQ(out, "");
    EXPECT_NE(captured_output.find("secure mode"), std::string::npos);
}

// Without windows, or without a display, the desktop opener starts nothing and says why.
TEST(Platform, TheDesktopOpenerNeedsADisplay) {
    CaptureOutput capture;
    const int saved_graphics = graphics_enabled;
    // With graphics off the opener refuses whatever the display variables hold. The second half
    // turns graphics on and removes both variables, and expects the same message.
    graphics_enabled = 0;
    EXPECT_EQ(open_with_system("http://example.org"), 0);
    EXPECT_EQ(captured_output, " *** no display: not opening `http://example.org'\n");
    graphics_enabled = 1;
    const char* display = std::getenv("DISPLAY");
    // The text is copied because the pointer from getenv may not stay valid once the environment
    // changes. Afterwards the pointer only tells whether the variable was set at all.
    const std::string saved_display = display ? display : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string saved_wayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    captured_output.clear();
    EXPECT_EQ(open_with_system("http://example.org"), 0);
    EXPECT_EQ(captured_output, " *** no display: not opening `http://example.org'\n");
    if (display) setenv("DISPLAY", saved_display.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
    graphics_enabled = saved_graphics;
}

// A library opened on first use binds its functions once; a missing library or function is
// reported on every call that needs it and binds nothing.
TEST(Platform, RuntimeLibrariesBindOnFirstUseAndReportWhatIsMissing) {
    CaptureOutput capture;
    struct {
        decltype(&::cbrt) cbrt = nullptr;
    } m;
    int binds = 0;
    RuntimeLibrary libm("libm.so.6", "the cube root");
    // The comma counts the call first and then returns the result of bind, so binds tells how
    // often load really ran this function.
    auto bind_cbrt = [&](RuntimeLibrary& l) { return ++binds, l.bind("cbrt", &m.cbrt); };
    ASSERT_TRUE(libm.load(bind_cbrt));
    EXPECT_TRUE(libm.load(bind_cbrt));
    EXPECT_EQ(binds, 1);
    EXPECT_NEAR(m.cbrt(27.0), 3.0, 1e-12);

    RuntimeLibrary absent("libqx-no-such-library.so.9", "the test sound");
    EXPECT_FALSE(absent.load(bind_cbrt));
    EXPECT_FALSE(absent.load(bind_cbrt));
    // Still 1 from libm: when the library can't be opened, load fails before it calls the binder.
    EXPECT_EQ(binds, 1);
    // Position 0 means the output begins with this message. The next check looks for the same
    // words after a newline, which only the second failed load can have written.
    EXPECT_EQ(captured_output.find(" *** the test sound needs libqx-no-such-library.so.9, which can't be loaded ("), 0u);
    EXPECT_NE(captured_output.find("\n *** the test sound needs"), std::string::npos);
    captured_output.clear();

    void (*missing)() = nullptr;
    RuntimeLibrary no_function("libm.so.6", "the test picture");
    // Here the library itself opens, but the binder returns false, and that makes the whole load
    // fail.
    EXPECT_FALSE(no_function.load([&](RuntimeLibrary& l) { return l.bind("qx_no_such_function", &missing); }));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(captured_output,
              " *** the test picture needs libm.so.6, which can't be loaded (no function qx_no_such_function in libm.so.6)\n");
}

TEST(Platform, EditorComesFromVisualOrEditor) {
    CaptureOutput capture;
    const char* visual = std::getenv("VISUAL");
    const char* editor = std::getenv("EDITOR");
    std::string saved_visual = visual ? visual : "", saved_editor = editor ? editor : "";
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    EXPECT_EQ(open_in_text_editor("/tmp/x"), 0);
    EXPECT_EQ(captured_output, " *** no text editor: set VISUAL or EDITOR\n");
    // The value holds a program and an argument, and the result 1 shows that the two are taken
    // apart. `true` ignores its arguments and ends at once, so no editor stays open.
    setenv("EDITOR", "true --ignored", 1);
    EXPECT_EQ(open_in_text_editor("/tmp/x"), 1);
    if (visual) setenv("VISUAL", saved_visual.c_str(), 1);
    // EDITOR was given a value above, so it must be removed again if it was unset before. VISUAL
    // was only removed and needs no such branch.
    if (editor)
        setenv("EDITOR", saved_editor.c_str(), 1);
    else
        unsetenv("EDITOR");
}

TEST(Platform, NoDisplayMeansNoPasteboardLines) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string saved_display = display ? display : "", saved_wayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(pasteboard_strings().empty());
    if (display) setenv("DISPLAY", saved_display.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
}

// An address with a scheme comes back unchanged, even when the scheme is not a web one, as with
// file:.
TEST(WebAddress, HttpIsAddedOnlyWhenTheAddressHasNoScheme) {
    EXPECT_EQ(web_address_to_open("example.org/page"), "http://example.org/page");
    EXPECT_EQ(web_address_to_open("file:///tmp/a.html"), "file:///tmp/a.html");
    EXPECT_EQ(web_address_to_open("https://example.org"), "https://example.org");
}
