/*
 * Checks the life of a permission request: asked, answered, and its operation released. Each test
 * drives its own manager rather than the shared one, so grants don't carry over from test to test.
 * The tests play both the script, which releases the operation it was given, and the user, whose
 * answer is passed in directly. Reference counts, log messages and the number of live objects show
 * what the manager keeps.
 */
#include "Player/UserAuthorization.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Separate bits, so that one grant can't imply the other.
const int kWebCam = 1;
const int kMicrophone = 2;
} // namespace

TEST(UserAuthorization, RequestIsPendingUntilAnsweredAndGrantsOnlyGrow)
{
    UserAuthorizationManager manager;
    AsyncOperation* request = manager.RequestUserAuthorization(kWebCam);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->GetReferenceCount(), 2); // the script's and the pending state's
    EXPECT_FALSE(manager.HasNoPendingAuthorizationRequest());

    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetReferenceCount(), 1);
    EXPECT_TRUE(manager.HasNoPendingAuthorizationRequest());
    EXPECT_TRUE(manager.HasUserAuthorization(kWebCam));
    // The manager has dropped its reference by now, so this one is the last.
    request->Release();

    AsyncOperation* refused = manager.RequestUserAuthorization(kMicrophone);
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(refused->IsDone());
    EXPECT_TRUE(manager.HasUserAuthorization(kWebCam));
    EXPECT_FALSE(manager.HasUserAuthorization(kMicrophone));
    refused->Release();
}

TEST(UserAuthorization, SecondRequestAndGrantedModesCompleteAtOnce)
{
    UserAuthorizationManager manager;
    AsyncOperation* first = manager.RequestUserAuthorization(kWebCam);
    {
        // Limited to this block, so the expected error is caught here and doesn't reach the second
        // catcher's count.
        ScopedLogCatcher log;
        AsyncOperation* second = manager.RequestUserAuthorization(kMicrophone);
        EXPECT_TRUE(second->IsDone());
        EXPECT_TRUE(log.Contains("A RequestUserAuthorization is already pending."));
        second->Release();
    }
    manager.ReplyToUserAuthorizationRequest(true);
    first->Release();

    // Asking again for a granted mode must not log anything.
    ScopedLogCatcher log;
    AsyncOperation* granted = manager.RequestUserAuthorization(kWebCam);
    EXPECT_TRUE(granted->IsDone());
    EXPECT_TRUE(manager.HasNoPendingAuthorizationRequest());
    EXPECT_EQ(log.Count(), 0u);
    granted->Release();
}

TEST(UserAuthorization, DialogObjectLivesWhileARequestIsPending)
{
    InitializeObjectModelForTests();
    UserAuthorizationManager manager;
    EXPECT_EQ(manager.GetUserAuthorizationDialog(), nullptr);
    // A baseline, because other objects may already exist; only differences from it are checked.
    const int objectsBefore = Object::FindObjectsOfType(ClassID(Object));

    AsyncOperation* request = manager.RequestUserAuthorization(kMicrophone);
    manager.GetUserAuthorizationDialog();
    EXPECT_GT(Object::FindObjectsOfType(ClassID(Object)),
              objectsBefore); // the hidden dialog object and its transform
    const int objectsWithDialog = Object::FindObjectsOfType(ClassID(Object));
    manager.GetUserAuthorizationDialog();
    EXPECT_EQ(Object::FindObjectsOfType(ClassID(Object)), objectsWithDialog); // made once

    manager.ReplyToUserAuthorizationRequest(true);
    // The object goes away in this call, not in the reply, so the count is taken after it.
    EXPECT_EQ(manager.GetUserAuthorizationDialog(), nullptr);
    EXPECT_EQ(Object::FindObjectsOfType(ClassID(Object)), objectsBefore);
    request->Release();
}
