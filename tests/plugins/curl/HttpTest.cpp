// Fetching by http.
#include "tests/plugins/curl/FetchTest.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class HttpFetch : public CFetchTest {
protected:
    // The lines of the request that the server received last.
    std::string Request(const std::string& url) {
        const SFetched fetched = m_plugin.Fetch(url);
        EXPECT_TRUE(fetched.m_bFetched) << fetched.m_strDescription;
        return Content(fetched.m_strPath);
    }
};

TEST_F(HttpFetch, MakesALocalFileOfTheSameBytesAndName) {
    const SFetched fetched = m_plugin.Fetch(Http("song.flac"));
    ASSERT_TRUE(fetched.m_bFetched) << fetched.m_strDescription;
    EXPECT_EQ(Content(fetched.m_strPath), kSong);
    EXPECT_EQ(std::filesystem::path(fetched.m_strPath).filename(), "song.flac");
    EXPECT_EQ(fetched.m_strPath.rfind(Temporary() + "/kelo-curl-", 0), 0U) << fetched.m_strPath;
}

TEST_F(HttpFetch, TakesSchemeAndHostInCapitals) {
    EXPECT_EQ(NameOfFetched("HTTP://LOCALHOST" + HttpServer().substr(9) + "/song.flac"), "song.flac");
}

TEST_F(HttpFetch, KeepsABodyOfEveryByteAndManyBuffers) {
    const std::string bytes = ManyBytes();
    m_scratch.Write("served/long.wav", bytes);
    EXPECT_EQ(NameOfFetched(Http("long.wav"), bytes), "long.wav");
}

TEST_F(HttpFetch, NeedsNoAnnouncedLength) {
    EXPECT_EQ(NameOfFetched(Http("song.flac?length=none")), "song.flac");
    EXPECT_EQ(NameOfFetched(Http("song.flac?chunked=1")), "song.flac");
}

TEST_F(HttpFetch, GivesEachFetchAFileOfItsOwn) {
    const SFetched first = m_plugin.Fetch(Http("song.flac"));
    const SFetched second = m_plugin.Fetch(Http("song.flac"));
    EXPECT_NE(first.m_strPath, second.m_strPath);
    EXPECT_EQ(Content(first.m_strPath), kSong);
    EXPECT_EQ(Content(second.m_strPath), kSong);
}

TEST_F(HttpFetch, AsksPlainlyForTheWholeFile) {
    const std::string request = Request(Http("song.txt?echo=1"));
    EXPECT_THAT(request, HasSubstr("GET /song.txt?echo=1 HTTP/1.1\n"));
    EXPECT_THAT(request, HasSubstr("User-Agent: KeloAudio\n"));
    for (const char* const header : {"Range", "Authorization", "Cookie", "Accept-Encoding", "Referer"}) {
        EXPECT_THAT(request, Not(HasSubstr(header)));
    }
}

TEST_F(HttpFetch, SendsTheCredentialsOfTheURL) {
    // "listener:se/cret" in base 64.
    EXPECT_THAT(Request("http://listener:se%2Fcret@" + HttpServer() + "/song.txt?echo=1"),
                HasSubstr("Authorization: Basic bGlzdGVuZXI6c2UvY3JldA==\n"));
}

TEST_F(HttpFetch, DoesNotLookIntoNetrc) {
    m_scratch.Write(".netrc", "machine 127.0.0.1 login listener password secret\n");
    setenv("HOME", m_scratch.Path().c_str(), 1);
    EXPECT_THAT(Request(Http("song.txt?echo=1")), Not(HasSubstr("Authorization")));
}

TEST_F(HttpFetch, GivesNoCookieBack) {
    EXPECT_TRUE(m_plugin.Fetch(Http("song.flac?cookie=taste%3Dgood")).m_bFetched);
    EXPECT_THAT(Request(Http("song.txt?cookie=taste%3Dgood&to=/song.txt%3Fecho%3D1")), Not(HasSubstr("Cookie")));
}

TEST_F(HttpFetch, GoesThroughTheProxyOfTheEnvironment) {
    setenv("http_proxy", ("http://" + HttpServer()).c_str(), 1);
    EXPECT_THAT(Request("http://station.invalid/song.txt?echo=1"), HasSubstr("GET http://station.invalid/song.txt"));
}

TEST_F(HttpFetch, TakesASlowServerForNoStall) {
    setenv("KELO_CURL_STALL_TIMEOUT", "1", 1);
    EXPECT_EQ(NameOfFetched(Http("song.flac?pace=0.1")), "song.flac");
}

TEST_F(HttpFetch, KeepsItsFilesToTheUser) {
    const std::filesystem::path file = m_plugin.Fetch(Http("song.flac")).m_strPath;
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(file).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(file.parent_path().parent_path()).permissions(), perms::owner_all);
}

}  // namespace
