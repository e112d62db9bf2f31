// The system font table over a folder of the test's own: collections, endings, bitmap-only faces,
// styles, the rule that a canonically named style replaces an earlier file, and a file that stops
// opening after the table was built.
#include "Runtime/Filters/Misc/FontFaces.h"
#include "Runtime/Filters/Misc/Tests/FontTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace
{
class SystemFontTests : public FontTestBase
{
protected:
    void Link(const char* target, const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Folder / name).parent_path());
        std::filesystem::create_symlink(target, m_Folder / name);
    }

    TemporaryTestFolder m_Folder;
};

// fc-scan's faces of a file as (first family name, face index).
std::vector<std::pair<std::string, int>> ScanFaces(const char* path)
{
    std::vector<std::pair<std::string, int>> faces;
    const std::string command = std::string("fc-scan --format '%{family[0]}|%{index}\\n' ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return faces;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::string text(line);
        const size_t bar = text.rfind('|');
        if (bar != std::string::npos)
            faces.emplace_back(text.substr(0, bar), std::atoi(text.c_str() + bar + 1));
    }
    pclose(pipe);
    return faces;
}
} // namespace

TEST_F(SystemFontTests, TableHoldsEveryScalableFaceOfTheListedFiles)
{
    Link(FontTest::kZenHeiCollection, "cjk/wqy-zenhei.ttc");
    Link(FontTest::kLiberationSans, "LiberationSans.TTF");     // capitals: not a font file here
    Link(FontTest::kDejaVuSansBold, "mac/DejaVuSans-Bold.dfont"); // the ending alone counts
    Link(FontTest::kDejaVuSansBoldOblique, "DejaVuSans-BoldOblique.ttf");
    Link(FontTest::kTerminusBitmap, "terminus.otf"); // bitmap-only
    UseSystemFontFolder(m_Folder.Path());

    const std::vector<std::string> files = ListSystemFontFiles();
    EXPECT_EQ(files, std::vector<std::string>({m_Folder / "DejaVuSans-BoldOblique.ttf", m_Folder / "cjk/wqy-zenhei.ttc",
                                               m_Folder / "mac/DejaVuSans-Bold.dfont", m_Folder / "terminus.otf"}));

    const auto faces = ScanFaces(FontTest::kZenHeiCollection);
    ASSERT_EQ(faces.size(), 3u);
    for (const auto& face : faces)
    {
        const SystemFontLocation location = LookupSystemFont(face.first, kStyleNormal);
        EXPECT_EQ(location.path, m_Folder / "cjk/wqy-zenhei.ttc") << face.first;
        EXPECT_EQ(location.faceIndex, face.second) << face.first;
    }
    EXPECT_EQ(LookupSystemFont("DejaVu Sans", kStyleBold).path, m_Folder / "mac/DejaVuSans-Bold.dfont");
    EXPECT_EQ(LookupSystemFont("DejaVu Sans", kStyleBoldAndItalic).path, m_Folder / "DejaVuSans-BoldOblique.ttf");
    EXPECT_TRUE(LookupSystemFont("Terminus", kStyleNormal).path.empty());
    EXPECT_TRUE(LookupSystemFont("Liberation Sans", kStyleNormal).path.empty());
    EXPECT_TRUE(LookupSystemFont("Not Installed", kStyleNormal).path.empty());
}

// Start-up leaves the table empty; the first lookup scans the folders configured by then.
TEST_F(SystemFontTests, TheFirstLookupFillsTheTable)
{
    InitializeDynamicFonts();
    Link(FontTest::kLiberationSans, "LiberationSans-Regular.ttf");
    UseSystemFontFolderFromNextLookup(m_Folder.Path());
    EXPECT_EQ(LookupSystemFont("Liberation Sans", kStyleNormal).path, m_Folder / "LiberationSans-Regular.ttf");
}

TEST_F(SystemFontTests, AnEarlierFileKeepsItsKeyUnlessALaterOneNamesTheStyleCanonically)
{
    // DejaVu Sans ExtraLight and DejaVu Sans Book share the key (DejaVu Sans, 0); neither style is
    // named canonically.
    FontFileFaceInfo extraLight;
    ASSERT_TRUE(ReadFontFileFaceInfo(FontTest::kDejaVuSansExtraLight, 0, extraLight));
    ASSERT_EQ(extraLight.familyName, "DejaVu Sans");
    ASSERT_EQ(extraLight.styleName, "ExtraLight");
    FontFileFaceInfo book;
    ASSERT_TRUE(ReadFontFileFaceInfo(FontTest::kDejaVuSans, 0, book));
    ASSERT_EQ(book.styleName, "Book");

    // So the first in path order keeps the key.
    Link(FontTest::kDejaVuSans, "b/DejaVuSans.ttf");
    Link(FontTest::kDejaVuSansExtraLight, "a/DejaVuSans-ExtraLight.ttf");
    UseSystemFontFolder(m_Folder.Path());
    EXPECT_EQ(LookupSystemFont("DejaVu Sans", kStyleNormal).path, m_Folder / "a/DejaVuSans-ExtraLight.ttf");

    const std::pair<int, const char*> canonical[] = {{0, "Regular"}, {1, "Bold"}, {2, "Italic"}, {3, "Bold Italic"}};
    for (const auto& entry : canonical)
    {
        EXPECT_TRUE(IsCanonicalStyleName(entry.first, entry.second));
        EXPECT_FALSE(IsCanonicalStyleName(entry.first, "Book"));
    }
    EXPECT_FALSE(IsCanonicalStyleName(4, "Regular"));
    EXPECT_FALSE(IsCanonicalStyleName(0, "regular"));
}

TEST_F(SystemFontTests, ACanonicalRegularReplacesTheEarlierFile)
{
    // Two files of Liberation Sans, whose style is named "Regular": the later one takes the key.
    FontFileFaceInfo liberation;
    ASSERT_TRUE(ReadFontFileFaceInfo(FontTest::kLiberationSans, 0, liberation));
    ASSERT_EQ(liberation.styleName, "Regular");
    Link(FontTest::kLiberationSans, "1/LiberationSans-Regular.ttf");
    Link(FontTest::kLiberationSans, "2/LiberationSans-Regular.ttf");
    UseSystemFontFolder(m_Folder.Path());
    EXPECT_EQ(LookupSystemFont("Liberation Sans", kStyleNormal).path, m_Folder / "2/LiberationSans-Regular.ttf");
}

TEST_F(SystemFontTests, AFileThatFailsToOpenIsTriedOnce)
{
    const std::string path = m_Folder / "Changing.ttf";
    std::filesystem::copy_file(FontTest::kLiberationSans, path);
    UseSystemFontFolder(m_Folder.Path());
    ASSERT_EQ(LookupSystemFont("Liberation Sans", kStyleNormal).path, path);

    std::filesystem::resize_file(path, 64); // cut after the table was built
    FontFaceCache cache;
    const Font::FallbackFonts none;
    EXPECT_EQ(GetFontFace(cache, FontFaceKey("Liberation Sans", 0), none), nullptr);
    std::filesystem::copy_file(FontTest::kLiberationSans, path, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(GetFontFace(cache, FontFaceKey("Liberation Sans", 0), none), nullptr) << "not tried again";

    FontFaceCache fresh;
    EXPECT_NE(GetFontFace(fresh, FontFaceKey("Liberation Sans", 0), none), nullptr);
}
