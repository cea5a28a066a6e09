// The messages on the wire: what we write reaches a reader as the same text, what the renderer
// sends is read as it means it, and a stream is cut at its terminators within bounded memory.

#include "rlink/SsrProtocol.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

using namespace rlink::ssr;

// The request is read back with Qt's own XML reader, so the check is on the text that arrives,
// however the writer chose to escape it.
TEST(SsrProtocol, ANameOrPathWithMarkupCharactersTravelsIntactInOneWellFormedRequest) {
    const std::string name = "a \"b\" & <c> 'd'";
    const std::string file = "/tmp/x\"&<>'/y.wav";
    const QByteArray req = NewSourceRequest(name, file, {1.5, -2.25});
    // The NUL that ends a message is part of the request. A second one inside would cut it in two
    // at the receiver.
    ASSERT_TRUE(req.endsWith('\0'));
    EXPECT_EQ(req.count('\0'), 1);
    // The terminator is left off because XML does not allow a NUL character in a document.
    QXmlStreamReader r(req.left(req.size() - 1));
    std::string gotName, gotFile, x, y;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == u"source") {
            gotName = r.attributes().value("name").toString().toStdString();
            gotFile = r.attributes().value("file").toString().toStdString();
            EXPECT_EQ(r.attributes().value("new"), u"true");
        } else if (r.name() == u"position") {
            x = r.attributes().value("x").toString().toStdString();
            y = r.attributes().value("y").toString().toStdString();
        }
    }
    // A parse error also ends the loop above, so only this check tells a whole document from a
    // broken one.
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(gotName, name);
    EXPECT_EQ(gotFile, file);
    EXPECT_EQ(x, "1.5");
    EXPECT_EQ(y, "-2.25");
    // Compared byte for byte, so attribute order and number format count too. The NUL is added
    // separately because a QByteArray made from a plain literal stops before it.
    EXPECT_EQ(PositionRequest(3, {0.1 * 13, -4.7}),
              QByteArray("<request><source id=\"3\"><position x=\"1.3\" y=\"-4.7\"/></source></request>") +
                  '\0');
    EXPECT_EQ(DeleteRequest(3), QByteArray("<request><delete><source id=\"3\"/></delete></request>") + '\0');
}

TEST(SsrProtocol, UpdatesAreReadAsTheRendererSendsThem) {
    std::string error;
    auto u = ParseUpdate("<update><source id='2' name='quorvel-1'/></update>", &error);
    ASSERT_TRUE(u);
    ASSERT_EQ(u->sources.size(), 1u);
    EXPECT_EQ(u->sources[0].id, 2);
    EXPECT_EQ(u->sources[0].name, "quorvel-1");
    EXPECT_FALSE(u->sources[0].position);

    u = ParseUpdate("<update><source id='1'><position x='0.5' y='-1.25'/></source></update>", &error);
    ASSERT_TRUE(u);
    ASSERT_TRUE(u->sources.at(0).position);
    EXPECT_EQ(u->sources[0].position->x, 0.5);
    EXPECT_EQ(u->sources[0].position->y, -1.25);

    // A position without both coordinates, a level or an id that is no id is no position.
    u = ParseUpdate("<update><source id='1'><position fixed='false'/></source><source id='1' level='-inf'/>"
                    "<source id='x'><position x='1' y='1'/></source></update>",
                    &error);
    // Three sources go in and two come out: the one with id 'x' is dropped along with its valid
    // position, while the two entries sharing id 1 stay separate.
    ASSERT_TRUE(u);
    ASSERT_EQ(u->sources.size(), 2u);
    EXPECT_FALSE(u->sources[0].position);
    EXPECT_FALSE(u->sources[1].position);
    EXPECT_FALSE(u->referenceOffset);
    u = ParseUpdate("<update><reference_offset><position x='0' y='0'/></reference_offset></update>", &error);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->referenceOffset);
    // The position nested in reference_offset must not be taken for that of a source.
    EXPECT_TRUE(u->sources.empty());

    for (const char* bad : {"garbage", "<update><source id='1'></update>", "<update>&bogus;</update>"}) {
        // Cleared each time, so a reason left by the previous case cannot pass for this one.
        error.clear();
        EXPECT_FALSE(ParseUpdate(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(SsrProtocol, TheStreamIsCutAtTerminatorsWhereverTheChunksEnd) {
    Framer f;
    // The length is given because the literal holds a NUL: 4 + 1 + 2 = 7 bytes, ending in the
    // middle of the second message.
    ASSERT_TRUE(f.Append(QByteArray("<a/>\0<b", 7)));
    EXPECT_EQ(f.Next(), QByteArray("<a/>"));
    EXPECT_FALSE(f.Next());
    ASSERT_TRUE(f.Append(QByteArray("/>\0\0<c/>\0", 9)));
    EXPECT_EQ(f.Next(), QByteArray("<b/>"));
    // Two terminators in a row enclose an empty message, which is handed out in its turn and does
    // not hide the one after it.
    EXPECT_EQ(f.Next(), QByteArray());
    EXPECT_EQ(f.Next(), QByteArray("<c/>"));
    EXPECT_FALSE(f.Next());
    EXPECT_EQ(f.Pending(), 0);
}

TEST(SsrProtocol, AnUnterminatedMessageIsRefusedOnceItPassesTheLimitAndNotBefore) {
    Framer f;
    const QByteArray chunk(64 * 1024, 'x');
    qsizetype fed = 0;
    bool ok = true;
    // The bound on fed ends the loop even if Append never refuses. The refused chunk is counted
    // too, so a refusal at or below the limit leaves fed too small for the check below.
    while (ok && fed <= kMaxMessageBytes) {
        ok = f.Append(chunk);
        fed += chunk.size();
        EXPECT_FALSE(f.Next());
    }
    EXPECT_FALSE(ok);
    EXPECT_GT(fed, kMaxMessageBytes);
    EXPECT_LE(fed, kMaxMessageBytes + chunk.size());

    // Many whole messages in a long stream keep nothing but the open one.
    Framer g;
    const QByteArray small = QByteArray("<update><source id='1' level='-inf'/></update>") + '\0';
    // At 47 bytes each this is 2,350,000 bytes in all, so Append would start refusing if messages
    // already taken still counted towards the limit.
    for (int i = 0; i < 50000; ++i) {
        ASSERT_TRUE(g.Append(small));
        while (g.Next()) {
        }
    }
    EXPECT_EQ(g.Pending(), 0);
}

} // namespace
