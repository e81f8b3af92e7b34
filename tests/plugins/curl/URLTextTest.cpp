// What the text of a URL tells.
#include <gtest/gtest.h>

#include "plugins/curl/URLText.h"

namespace {

TEST(URLText, MessagesShowNoCredentials) {
    EXPECT_EQ(WithoutCredentials("http://host/a.mp3"), "http://host/a.mp3");
    EXPECT_EQ(WithoutCredentials("http://user@host/a.mp3"), "http://host/a.mp3");
    EXPECT_EQ(WithoutCredentials("ftp://user:secret@host:21/a.mp3"), "ftp://host:21/a.mp3");
    EXPECT_EQ(WithoutCredentials("http://user:se@cret@host"), "http://host");
    EXPECT_EQ(WithoutCredentials("http://user:secret@[::1]:80/a.mp3"), "http://[::1]:80/a.mp3");
    EXPECT_EQ(WithoutCredentials("user:secret@host/a.mp3"), "host/a.mp3");
}

TEST(URLText, MessagesShowNoPasswordThatEndsTheHostTooEarly) {
    EXPECT_EQ(WithoutCredentials("http://user:sec/ret@host/a.mp3"), "http://host/a.mp3");
    EXPECT_EQ(WithoutCredentials("http://user:sec?ret@host/a.mp3"), "http://host/a.mp3");
    EXPECT_EQ(WithoutCredentials("http://user:sec#ret@host/a.mp3"), "http://host/a.mp3");
    EXPECT_EQ(WithoutCredentials("http://us@er:sec/ret@host/a.mp3"), "http://host/a.mp3");
}

TEST(URLText, MessagesKeepTheAtSignsOfAPath) {
    EXPECT_EQ(WithoutCredentials("http://host/live@home.mp3"), "http://host/live@home.mp3");
    EXPECT_EQ(WithoutCredentials("http://host:80/live@home.mp3?a@b"), "http://host:80/live@home.mp3?a@b");
    EXPECT_EQ(WithoutCredentials("http://[::1]/live@home.mp3"), "http://[::1]/live@home.mp3");
}

TEST(URLText, PercentSignsWithTwoDigitsAreDecoded) {
    EXPECT_EQ(PercentDecoded("a%20b%2Fc%2fd"), "a b/c/d");
    EXPECT_EQ(PercentDecoded("%C3%A9"), "\xC3\xA9");
    EXPECT_EQ(PercentDecoded(std::string_view("%00", 3)), std::string(1, '\0'));
    EXPECT_EQ(PercentDecoded("%41%4"), "A%4");
    EXPECT_EQ(PercentDecoded("%"), "%");
    EXPECT_EQ(PercentDecoded("100%zz% 1%-1"), "100%zz% 1%-1");
    EXPECT_EQ(PercentDecoded("%2541"), "%41");
}

TEST(URLText, LastSegmentIsThatOfThePath) {
    EXPECT_EQ(LastSegment("http://host/a/b.mp3"), "b.mp3");
    EXPECT_EQ(LastSegment("http://host/a/b.mp3?c=/d.wav#/e"), "b.mp3");
    EXPECT_EQ(LastSegment("http://host/a%2Fb.mp3"), "a/b.mp3");
    EXPECT_EQ(LastSegment("http://host/a/"), "");
    EXPECT_EQ(LastSegment("http://host"), "");
    EXPECT_EQ(LastSegment("http://host.mp3?a/b.mp3"), "");
    EXPECT_EQ(LastSegment("http://user:sec@host"), "");
}

TEST(URLText, TransferTypeIsNoPartOfAnFtpName) {
    EXPECT_EQ(LastSegment("ftp://host/a.au;type=i"), "a.au");
    EXPECT_EQ(LastSegment("FTP://host/a.au;TYPE=I"), "a.au");
    EXPECT_EQ(LastSegment("http://host/a.au;type=i"), "a.au;type=i");
    EXPECT_EQ(LastSegment("ftp://host/a.au;type=long"), "a.au;type=long");
}

TEST(URLText, ListingsAndTextsAreToldByTheirTransferType) {
    EXPECT_TRUE(IsListingOrText("ftp://host/a.au;type=d"));
    EXPECT_TRUE(IsListingOrText("ftp://host/a.au;TYPE=A"));
    EXPECT_FALSE(IsListingOrText("ftp://host/a.au;type=I"));
    EXPECT_FALSE(IsListingOrText("ftp://host/a.au"));
    EXPECT_FALSE(IsListingOrText("http://host/a.au;type=d"));
}

TEST(URLText, HostIsWithoutPortAndCredentials) {
    EXPECT_EQ(HostOf("http://host/a"), "host");
    EXPECT_EQ(HostOf("http://user:secret@host:80?a:b"), "host");
    EXPECT_EQ(HostOf("http://[::1]:80/a"), "[::1]");
}

TEST(URLText, SchemeIsKnownInCapitalsToo) {
    EXPECT_TRUE(IsFtp("ftp://host"));
    EXPECT_TRUE(IsFtp("FtP://host"));
    EXPECT_FALSE(IsFtp("http://ftp://"));
    EXPECT_FALSE(IsFtp("ftps://host"));
    EXPECT_TRUE(IsHttp("http://host"));
    EXPECT_TRUE(IsHttp("HttP://host"));
    EXPECT_FALSE(IsHttp("https://host"));
}

}  // namespace
