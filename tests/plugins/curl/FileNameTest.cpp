// The name of the local file for a fetched source.
#include <gtest/gtest.h>

#include "plugins/curl/AudioTypes.h"
#include "plugins/curl/FileName.h"

namespace {

std::string NameFor(const std::string& url) { return ChooseFileName({url, url, "", ""}); }

TEST(FileName, IsTheLastSegmentOfTheURL) {
    EXPECT_EQ(NameFor("http://host/music/song.mp3"), "song.mp3");
    EXPECT_EQ(NameFor("http://host/Singer%20-%20Song.MP3?x=y.wav"), "Singer - Song.MP3");
    EXPECT_EQ(NameFor("http://host/Singer.Song.3gp"), "Singer.Song.3gp");
}

TEST(FileName, HasNoSlashesNorControlCharacters) {
    EXPECT_EQ(NameFor("http://host/a%2Fb%0a%00%7Fc.mp3"), "a_b___c.mp3");
    EXPECT_EQ(NameFor("http://host/a%C2%80b%C2%9Bc%C2%A0.mp3"), "a_b_c\u00A0.mp3");
}

TEST(FileName, DoesNotTurnTheRestAround) {
    EXPECT_EQ(NameFor("http://host/a%E2%80%AEb%E2%81%A6c%E2%80%AF%E2%81%A5.mp3"), "a_b_c\u202F\u2065.mp3");
}

TEST(FileName, IsNotHidden) {
    EXPECT_EQ(NameFor("http://host/.song.mp3"), "song.mp3");
    EXPECT_EQ(NameFor("http://host/...%20song.mp3"), "song.mp3");
    EXPECT_EQ(NameFor("http://host/.."), "host");
    EXPECT_EQ(NameFor("http://host/.mp3"), "host.mp3");
}

TEST(FileName, IsWellFormedText) {
    EXPECT_EQ(NameFor("http://host/caf%E9.mp3"), "caf_.mp3");
    EXPECT_EQ(NameFor("http://host/%C3%A9%E2%82%AC%F0%9F%8E%B5.mp3"), "\u00E9\u20AC\U0001F3B5.mp3");
    // A longer form than needed, a surrogate, and two beyond the last code point.
    EXPECT_EQ(NameFor("http://host/%C0%AFa%ED%A0%80b%F4%90%80%80c%E2%82.mp3"), "__a___b____c__.mp3");
    EXPECT_EQ(NameFor("http://host/%F5%80%80%80d.mp3"), "____d.mp3");
}

TEST(FileName, IsCutBetweenCharactersWhereItIsTooLong) {
    EXPECT_EQ(NameFor("http://host/" + std::string(300, 'a') + ".mp3"), std::string(200, 'a') + ".mp3");
    std::string letters;
    for (int i = 0; i < 100; ++i) letters += "\u20AC";
    EXPECT_EQ(NameFor("http://host/" + letters + ".mp3"), letters.substr(0, 198) + ".mp3");
}

TEST(FileName, IsTheHostWhereNothingElseIsKnown) {
    EXPECT_EQ(NameFor("http://user:secret@host:80/"), "host");
    EXPECT_EQ(ChooseFileName({"http://host/", "http://host/", "", "audio/mpeg"}), "host.mp3");
    EXPECT_EQ(NameFor("http://"), "source");
}

TEST(FileName, ComesFromTheFinalURLOrTheServerWhereTheURLHasNone) {
    EXPECT_EQ(ChooseFileName({"http://host/", "http://host/song.mp3", "attachment; filename=other.wav", ""}),
              "song.mp3");
    EXPECT_EQ(ChooseFileName({"http://host/", "http://host/", "attachment; filename=other.wav", ""}), "other.wav");
}

TEST(FileName, ExtensionIsShortAndOfLettersAndDigits) {
    EXPECT_EQ(ChooseFileName({"http://host/song.mp3", "", "attachment; filename=a.wav", "audio/flac"}), "song.mp3");
    for (const char* const segment : {"song.", "Live 1.2", "a.b-c", "a.much-too-long", "a.overlong1", "a.m%C3%A9"}) {
        const std::string url = std::string("http://host/") + segment;
        EXPECT_EQ(ChooseFileName({url, url, "", "audio/flac"}), NameFor(url) + ".flac") << segment;
    }
}

TEST(FileName, ExtensionOfAPageIsNoneOfSound) {
    EXPECT_EQ(ChooseFileName({"http://host/get.php?id=1", "", "", "audio/mpeg"}), "get.mp3");
    EXPECT_EQ(ChooseFileName({"http://host/get.HTML", "", "attachment; filename=x.cgi", "audio/mpeg"}), "get.mp3");
    EXPECT_EQ(NameFor("http://host/get.php"), "get");
}

TEST(FileName, ExtensionIsLookedForInOrder) {
    EXPECT_EQ(ChooseFileName({"http://h/a", "http://h/b.au", "attachment; filename=c.wav", "audio/flac"}), "a.au");
    EXPECT_EQ(ChooseFileName({"http://h/a", "http://h/b", "attachment; filename=c.wav", "audio/flac"}), "a.wav");
    EXPECT_EQ(ChooseFileName({"http://h/a", "http://h/b", "attachment; filename=c", "audio/flac"}), "a.flac");
    EXPECT_EQ(ChooseFileName({"http://h/a", "http://h/b", "attachment; filename=c", "text/html"}), "a");
}

TEST(AudioTypes, HaveTheExtensionsThatDecodersList) {
    const std::pair<const char*, const char*> types[] = {
        {"audio/mpeg", "mp3"},  {"audio/flac", "flac"}, {"audio/ogg", "ogg"},   {"audio/wav", "wav"},
        {"audio/x-wav", "wav"}, {"audio/aac", "aac"},   {"audio/mp4", "m4a"},   {"audio/aiff", "aiff"},
        {"audio/basic", "au"},  {"audio/opus", "opus"}, {"audio/x-caf", "caf"}, {"audio/x-wavpack", "wv"},
    };
    for (const auto& [type, extension] : types) EXPECT_EQ(ExtensionOfType(type), extension) << type;
}

TEST(AudioTypes, AreReadWithoutCaseAndParameters) {
    EXPECT_EQ(ExtensionOfType(" Audio/MPEG ; charset=x"), "mp3");
    EXPECT_EQ(ExtensionOfType("audio/mpeg;"), "mp3");
}

TEST(AudioTypes, OfOtherThingsHaveNone) {
    for (const char* const type :
         {"", ";", "audio", "audio/", "audio/mpegx", "text/html", "application/octet-stream"}) {
        EXPECT_EQ(ExtensionOfType(type), "") << type;
    }
}

}  // namespace
