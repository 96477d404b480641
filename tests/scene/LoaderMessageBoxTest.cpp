// The windowed-mode handler of loader messages shows the box with the loader's texts.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "platform/fake/FakePlatform.h"
#include "scene/LoaderMessages.h"
#include "scene/SceneModel.h"

namespace {

TEST(LoaderMessageBox, MissingSceneFileShowsItsBoxInWindowedModes)
{
    TempFolder folder;
    FakeMessageBoxes().shown.clear();
    const LoaderMessageHandler previous = SetLoaderMessageHandler(&ShowLoaderMessageBox);
    SceneModel model;
    model.Load("absent", folder.Str());
    SetLoaderMessageHandler(previous);
    ASSERT_FALSE(FakeMessageBoxes().shown.empty());
    EXPECT_EQ(FakeMessageBoxes().shown[0].text, folder.Str() + "\\absent.o3s");
    EXPECT_EQ(FakeMessageBoxes().shown[0].caption, "Cannot find the file");

    // The default handler only logs: no box while the saver runs full screen.
    FakeMessageBoxes().shown.clear();
    model.Load("absent", folder.Str());
    EXPECT_TRUE(FakeMessageBoxes().shown.empty());
}

} // namespace
