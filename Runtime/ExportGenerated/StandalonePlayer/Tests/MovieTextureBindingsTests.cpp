// The MovieTexture bindings as scripts use them, on a movie texture whose asset holds no movie: what
// plays a movie is tested with the movie texture itself.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Video/MovieTexture.h"

namespace
{
class MovieTextureBindings : public BindingTest
{
};

TEST_F(MovieTextureBindings, AMovielessTextureIsNeverReadyAndKeepsItsLoopFlag)
{
    MovieTexture* movie = Object::Produce<MovieTexture>();
    movie->Reset();
    EXPECT_EQ(Call("MovieTextureFixture", "Drive", {ObjectToScriptingObject(movie)}),
              "False False False -1 null | False False True -1 null");
    EXPECT_TRUE(movie->GetLoop());
    DestroyObjectHighLevel(movie, true);
}

TEST_F(MovieTextureBindings, ANullMovieRaisesTheNullReferenceException)
{
    EXPECT_EQ(Call("MovieTextureFixture", "Null"), "NullReferenceException");
}
} // namespace
