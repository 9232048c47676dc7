// The README's pictures, taken of the real program's windows under a virtual screen:
// scripts/screenshots.sh builds this program and runs it with TOLVANE_SCREENSHOT_DIR set.
// Each picture is one test: it starts the program, does what a person does for that picture
// (mouse and keys through the windows' peers) and writes a PNG.

#include "support/ProgramSession.h"

#include <gtest/gtest.h>

namespace
{
juce::File pictureFolder()
{
    const char* dir = std::getenv ("TOLVANE_SCREENSHOT_DIR");
    return dir != nullptr ? juce::File (dir) : juce::File();
}

void writePicture (const juce::Image& image, const juce::String& name)
{
    const auto file = pictureFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
    std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
}

class Pictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (pictureFolder() == juce::File())
            GTEST_SKIP() << "TOLVANE_SCREENSHOT_DIR names the folder for the pictures";
    }
};
}

// A new song, as the program opens.
TEST_F (Pictures, MainWindow)
{
    ProgramSession session (FakeMidiSystem::create());
    TestWindow::pump (300);
    writePicture (session.screenGrab(), "main-window.png");
}
