// The link from the main dialog to a real renderer: ssr-binaural on a JACK server of the test's
// own, a second client watching what the renderer reports, the real controls and dialogs, the
// local sound on the loopback device and the prompts scripted.

#include "app/LinkDlg.h"
#include "app/LinkHost.h"
#include "app/QuorvelDlg.h"
#include "rlink/LinkMapping.h"
#include "ole/registry.h"
#include "recording/WorkFile.h"
#include "rm/d3drm.h"
#include "sound/testing.h"
#include "maindialog.h"
#include "floodfixture.h"
#include "ssrfixture.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

namespace {

using ssrtest::WaitUntil;

using maindialog::WhenModalOpens;

// How long the renderer, its JACK server and our link may take to answer: on a loaded machine
// they share the cores with every other test. A wait ends as soon as what it waits for holds.
constexpr int kAnswerMs = 10000;

QWidget* Item(QWidget* dialog, int id) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property(ui::kCtrlIdProperty).toInt() == id)
            return w;
    return nullptr;
}

void SetText(QWidget* dialog, int id, const std::string& text) {
    auto* e = qobject_cast<QLineEdit*>(Item(dialog, id));
    ASSERT_NE(e, nullptr) << id;
    e->setText(QString::fromStdString(text));
}

void ClickItem(QWidget* dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(Item(dialog, id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

// What the user types into "Renderer link".
struct LinkForm {
    std::string host = "localhost";
    int port = 0;
    int sourceId = 0; // 0: a new source
    std::string scale = "0.1";
    bool mute = true;
};

class Link : public maindialog::Fixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Fixture::SetUp());
        m_wave = testenv::Root() + "/tone.wav";
        testenv::WriteFile(m_wave, wavfixture::ToneFile(kFrames, 1, 44100));
    }
    static constexpr int kFrames = 24000;

    void StartRenderer() {
        std::string why;
        ASSERT_TRUE(m_renderer.Start(&why)) << why;
        ASSERT_TRUE(m_watcher.Connect(m_renderer.Port(), &why)) << why;
    }
    void Create() {
        ASSERT_TRUE(OpenDialog());
        m_dlg->UpdateWindow();
    }
    void ChooseSound(const std::string& wave) {
        m_prompts.fileAnswers = {wave};
        m_dlg->OnClickWave();
        ASSERT_NE(m_dlg->m_pMarkerFrame, nullptr);
    }
    // Opens the link through the window menu's dialog, as a user fills it in.
    void LinkThroughTheDialog(const LinkForm& form) {
        WhenModalOpens([form](QWidget* dlg) {
            SetText(dlg, CLinkDlg::IDC_HOST, form.host);
            SetText(dlg, CLinkDlg::IDC_PORT, std::to_string(form.port));
            ClickItem(dlg, form.sourceId ? CLinkDlg::IDC_DRIVE_EXISTING : CLinkDlg::IDC_DRIVE_NEW);
            if (form.sourceId)
                SetText(dlg, CLinkDlg::IDC_SOURCE_ID, std::to_string(form.sourceId));
            SetText(dlg, CLinkDlg::IDC_SCALE, form.scale);
            auto* mute = qobject_cast<QAbstractButton*>(Item(dlg, CLinkDlg::IDC_MUTE));
            if (mute && mute->isChecked() != form.mute)
                mute->click();
            ClickItem(dlg, IDOK);
        });
        m_dlg->OnSysCommand(IDM_RENDERER_LINK, 0);
    }
    rlink::RendererLink* TheLink() const {
        return m_dlg->m_pLinkHost ? &m_dlg->m_pLinkHost->m_link : nullptr;
    }
    bool Linked() const {
        return TheLink() && TheLink()->State() == rlink::LinkState::Linked && TheLink()->SourceId() > 0;
    }
    std::string Title() const { return m_dlg->GetWindowText(); }
    // The watcher has seen source `id` at the plane position of sound (x, z).
    bool SeenAt(int id, int x, int z, double scale = 0.1) {
        const auto it = m_watcher.sources.find(id);
        if (it == m_watcher.sources.end() || !it->second.hasPosition)
            return false;
        const rlink::PlanePoint want = rlink::ToPlane(x, z, scale);
        return rlink::SamePlace({it->second.position.x, it->second.position.y}, want);
    }
    // A read-out shows `n` when setting it to n again leaves its picture as it is, and another
    // number would not.
    bool ReadOutShows(int id, CVorntext& ctl, short n) {
        QWidget* w = ui::WidgetFromHwnd(m_dlg->GetDlgItem(id)->GetSafeHwnd());
        const QImage before = w->grab().toImage();
        ctl.SetNumber(n);
        const bool same = w->grab().toImage() == before;
        ctl.SetNumber(static_cast<short>(n + 1));
        const bool differs = w->grab().toImage() != before;
        ctl.SetNumber(n);
        return same && differs;
    }
    std::string Messages() const {
        std::string all;
        for (const auto& m : m_prompts.messages)
            all += m.text + "\n";
        return all;
    }
    void LinkANewSource() {
        LinkThroughTheDialog({.port = m_renderer.Port()});
        ASSERT_TRUE(WaitUntil([&] { return Linked(); }, kAnswerMs)) << Messages();
        // Until the renderer has reported the new source whole (its place comes after its name).
        ASSERT_TRUE(WaitUntil(
            [&] {
                const int id = m_watcher.IdOf(TheLink()->SourceName());
                return id > 0 && m_watcher.sources[id].hasPosition;
            },
            kAnswerMs));
    }

    sound::testing::Loopback m_loopback;
    ssrtest::Renderer m_renderer;
    ssrtest::Watcher m_watcher;
    std::string m_wave;
};

TEST_F(Link, MakesASourceNamedForTheLinkThatPlaysOurWavAndFollowsTheHandlers) {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NO_FATAL_FAILURE(Create());
    // The name every markup character of XML can break.
    const std::string wave = testenv::Root() + "/tone \"&<>'.wav";
    testenv::WriteFile(wave, wavfixture::ToneFile(kFrames, 1, 44100));
    ASSERT_NO_FATAL_FAILURE(ChooseSound(wave));
    ASSERT_NO_FATAL_FAILURE(LinkANewSource());
    const std::string name = TheLink()->SourceName();
    EXPECT_NE(name.find("quorvel-"), std::string::npos);
    const int id = m_watcher.IdOf(name);
    EXPECT_EQ(TheLink()->SourceId(), id);
    EXPECT_EQ(Title(), "Quorvel - linked to localhost:" + std::to_string(m_renderer.Port()));

    // The renderer opened our file by its exact name: it knows its length and plays it into JACK.
    ssrtest::Watcher late;
    std::string why;
    ASSERT_TRUE(late.Connect(m_renderer.Port(), &why)) << why;
    EXPECT_EQ(late.GreetingLength(name), kFrames) << late.greeting.toStdString();
    bool port = false;
    for (const std::string& p : m_renderer.JackPorts())
        port |= std::string_view(p).ends_with("/tone \"&<>'.wav:channel_1") ||
                std::string_view(p).ends_with("_tone \"&<>'.wav:channel_1");
    EXPECT_TRUE(port) << "no JACK port plays the file";

    // Five moves through the dialog's own handlers, each seen at the mapped place.
    struct Move {
        std::function<void()> act;
        int x, z;
    };
    CQuorvelDlg& d = *m_dlg;
    const Move moves[] = {
        {[&] { d.OnSwitch1022Event(0, 17); }, 17, 0},   {[&] { d.OnSwitch1024Event(0, -23); }, 17, -23},
        {[&] { d.OnPad1009Event(0, 2, 5); }, 17, 5},    {[&] { d.OnSwitch1023Event(0, 9); }, 17, 5},
        {[&] { d.OnPad1007Event(0, 3, -41); }, 3, -41},
    };
    for (const Move& m : moves) {
        m.act();
        EXPECT_EQ(d.m_nPosX, m.x);
        EXPECT_EQ(d.m_nPosZ, m.z);
        EXPECT_TRUE(WaitUntil([&] { return SeenAt(id, m.x, m.z); }, kAnswerMs)) << m.x << "," << m.z;
    }
    EXPECT_EQ(d.m_nPosY, 9); // the height stayed home

    // Another sound replaces our source; unlinking removes the new one as well.
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    ASSERT_TRUE(
        WaitUntil([&] { return TheLink()->SourceId() > 0 && TheLink()->SourceName() != name; }, kAnswerMs));
    const std::string second = TheLink()->SourceName();
    WhenModalOpens([](QWidget* dlg) { ClickItem(dlg, CLinkDlg::IDC_UNLINK); });
    m_dlg->OnSysCommand(IDM_RENDERER_LINK, 0);
    EXPECT_EQ(TheLink(), nullptr);
    EXPECT_EQ(Title(), "Quorvel");
    ssrtest::Watcher after;
    ASSERT_TRUE(after.Connect(m_renderer.Port(), &why)) << why;
    EXPECT_EQ(after.GreetingLength(name), -1) << after.greeting.toStdString();
    EXPECT_EQ(after.GreetingLength(second), -1) << after.greeting.toStdString();
    EXPECT_TRUE(m_prompts.messages.size() == 1) << Messages(); // only the change-sound question
}

TEST_F(Link, AMoveMadeAtTheRendererMovesOurSourceAndIsRecordedWithoutEchoingBack) {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    m_dlg->OnSwitch1023Event(0, 11); // a height the renderer knows nothing of
    ASSERT_NO_FATAL_FAILURE(LinkANewSource());
    const int id = TheLink()->SourceId();
    m_dlg->OnRecordEvent(0, 1);
    const long long sentBefore = TheLink()->PositionsSent();

    // 2.3 m right, 4.1 m ahead: X 23, Z 36 at 0.1 m per unit.
    m_watcher.Send(QByteArray("<request><source id=\"") + QByteArray::number(id) +
                   "\"><position x=\"2.3\" y=\"4.1\"/></source></request>");
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->m_nPosX == 23 && m_dlg->m_nPosZ == 36; }, kAnswerMs));
    EXPECT_EQ(m_dlg->m_nPosY, 11);
    EXPECT_TRUE(ReadOutShows(1011, m_dlg->m_ctlText1011, 23));
    EXPECT_TRUE(ReadOutShows(1012, m_dlg->m_ctlText1012, 11));
    EXPECT_TRUE(ReadOutShows(1013, m_dlg->m_ctlText1013, 36));
    D3DVECTOR marker;
    m_dlg->m_pMarkerFrame->GetPosition(m_dlg->m_pScene, &marker);

    // The recording holds the renderer's position.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (int i = 0; i < m_dlg->m_nRecIndex; ++i)
                if (ReadSample(m_dlg->WorkFilePath(), i) == FormatSample(23, 11, 36))
                    return true;
            return false;
        },
        kAnswerMs));
    m_dlg->OnRecordEvent(0, 0);
    // Nothing went back: the renderer's move is not sent to it again.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(TheLink()->PositionsSent(), sentBefore);
    // The marker stands where a local move to the same place puts it, and not where it was.
    D3DVECTOR local, before;
    m_dlg->SetSourcePosition(0, 0, 0);
    m_dlg->m_pMarkerFrame->GetPosition(m_dlg->m_pScene, &before);
    m_dlg->SetSourcePosition(11, -23, 36); // sound (23, 11, 36) as (Y, -X, Z)
    m_dlg->m_pMarkerFrame->GetPosition(m_dlg->m_pScene, &local);
    EXPECT_EQ(std::tie(marker.x, marker.y, marker.z), std::tie(local.x, local.y, local.z));
    EXPECT_NE(std::tie(marker.x, marker.y, marker.z), std::tie(before.x, before.y, before.z));
    EXPECT_TRUE(m_prompts.messages.empty()) << Messages();
}

TEST_F(Link, AThousandMovesInASecondGoOutAsAboutAHundredMessagesTheLastExact) {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    ASSERT_NO_FATAL_FAILURE(LinkANewSource());
    const int id = TheLink()->SourceId();
    const long long sentBefore = TheLink()->PositionsSent();
    const size_t seenBefore = m_watcher.moves.size();
    // A move a millisecond, straight into the link as MoveSound hands them on (the dialog's own
    // paint of each would take longer than that), the event loop running between them.
    QElapsedTimer t;
    t.start();
    int lastX = 0;
    for (int i = 0; i < 1000; ++i) {
        lastX = (i * 7) % 121 - 60;
        TheLink()->SetSourcePosition(lastX, 0, 0);
        QCoreApplication::processEvents();
        WaitUntil([&] { return t.nsecsElapsed() >= (i + 1) * 1000000LL; }, 5);
    }
    ASSERT_TRUE(WaitUntil([&] { return SeenAt(id, lastX, 0); }, kAnswerMs));
    WaitUntil([] { return false; }, 100);
    const long long sent = TheLink()->PositionsSent() - sentBefore;
    size_t seen = 0;
    for (size_t i = seenBefore; i < m_watcher.moves.size(); ++i)
        seen += m_watcher.moves[i].id == id;
    EXPECT_LE(sent, 110) << "took " << t.elapsed() << " ms";
    EXPECT_GE(sent, 20) << "took " << t.elapsed() << " ms";
    EXPECT_EQ(static_cast<long long>(seen), sent);
    EXPECT_TRUE(SeenAt(id, lastX, 0));
}

TEST_F(Link, ALostRendererIsRetriedAndOnItsReturnGetsTheCurrentPositionWhileTheRecordingGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    ASSERT_NO_FATAL_FAILURE(LinkANewSource());
    m_dlg->OnRecordEvent(0, 1);

    m_renderer.Kill();
    ASSERT_TRUE(WaitUntil([&] { return Title() == "Quorvel - link lost, retrying"; }, kAnswerMs)) << Title();
    m_dlg->OnSwitch1022Event(0, -31); // moved while the renderer is away
    m_dlg->OnSwitch1024Event(0, 44);
    // (the marker's read back can take X a unit toward zero: what the dialog holds is the truth)
    const int x = m_dlg->m_nPosX, z = m_dlg->m_nPosZ;
    ASSERT_EQ(z, 44);
    const int recordedWhileAway = m_dlg->m_nRecIndex;

    std::string why;
    ASSERT_TRUE(m_renderer.Start(&why)) << why;
    // The next try can be a longest retry away; then the new source is made.
    ASSERT_TRUE(WaitUntil([&] { return Linked(); }, rlink::RendererLink::kLongestRetryMs + 2 * kAnswerMs))
        << Title();
    EXPECT_EQ(Title(), "Quorvel - linked to localhost:" + std::to_string(m_renderer.Port()));
    ssrtest::Watcher back;
    ASSERT_TRUE(back.Connect(m_renderer.Port(), &why)) << why;
    ASSERT_TRUE(WaitUntil([&] { return back.IdOf(TheLink()->SourceName()) > 0; }, kAnswerMs));
    const int id = back.IdOf(TheLink()->SourceName());
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto& s = back.sources[id];
            return s.hasPosition && rlink::SamePlace({s.position.x, s.position.y}, rlink::ToPlane(x, z, 0.1));
        },
        kAnswerMs))
        << back.sources[id].position.x << "," << back.sources[id].position.y;

    // The recording never stopped and holds the moves made while the renderer was away.
    EXPECT_EQ(m_dlg->m_bRecording, 1);
    EXPECT_GT(m_dlg->m_nRecIndex, recordedWhileAway);
    EXPECT_EQ(ReadSample(m_dlg->WorkFilePath(), m_dlg->m_nRecIndex - 1), FormatSample(x, 0, 44));
    m_dlg->OnRecordEvent(0, 0);
    EXPECT_TRUE(m_prompts.messages.empty()) << Messages();
}

TEST_F(Link, TheCommandLineDrivesAnExistingSourceAndAnUnknownIdIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    // A source another client made (with a file: a renderer of this version fails at its next
    // client when a source has none).
    m_watcher.Send(QByteArray("<request><source new=\"true\" name=\"theirs\" file=\"") + m_wave.c_str() +
                   "\"><position x=\"0\" y=\"1\"/></source></request>");
    ASSERT_TRUE(WaitUntil([&] { return m_watcher.IdOf("theirs") > 0; }, kAnswerMs));
    const int id = m_watcher.IdOf("theirs");

    m_dlg = std::make_unique<CQuorvelDlg>();
    m_dlg->m_strStartLink = "localhost:" + std::to_string(m_renderer.Port());
    m_dlg->m_nStartLinkSource = id;
    ASSERT_TRUE(m_dlg->Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    ASSERT_TRUE(WaitUntil([&] { return Linked(); }, kAnswerMs))
        << Messages() << (TheLink() ? int(TheLink()->State()) : -1) << " "
        << (TheLink() ? TheLink()->SourceId() : -1);
    EXPECT_EQ(TheLink()->SourceId(), id);
    m_dlg->OnSwitch1022Event(0, -12);
    EXPECT_TRUE(WaitUntil([&] { return SeenAt(id, -12, 0); }, kAnswerMs));
    // The command line's link is remembered for the dialog.
    EXPECT_EQ(LoadLinkSettings().port, m_renderer.Port());
    EXPECT_EQ(LoadLinkSettings().sourceId, id);

    // Unlinking leaves a source that is not ours where it is.
    m_dlg->CloseLink();
    ssrtest::Watcher after;
    std::string why;
    ASSERT_TRUE(after.Connect(m_renderer.Port(), &why)) << why;
    EXPECT_GE(after.GreetingLength("theirs"), 0);

    LinkThroughTheDialog({.port = m_renderer.Port(), .sourceId = 77});
    ASSERT_TRUE(WaitUntil([&] { return !m_prompts.messages.empty(); }, kAnswerMs));
    EXPECT_EQ(m_prompts.messages.back().text,
              "The renderer at localhost:" + std::to_string(m_renderer.Port()) +
                  " has no source 77; the link is closed.");
    EXPECT_EQ(TheLink()->State(), rlink::LinkState::Closed);
    EXPECT_EQ(Title(), "Quorvel");
}

// One message of under 1 MB that uses a 4000-character entity 300,000 times.
QByteArray EntityBomb() {
    QByteArray m =
        "<!DOCTYPE update [<!ENTITY e '" + QByteArray(4000, 'x') + "'>]><update><source id='1' name='";
    for (int i = 0; i < 300000; ++i)
        m += "&e;";
    m += "'/></update>";
    m.append('\0');
    return m;
}

// A server that is not the renderer: what it sends closes the link with a message, and the
// program goes on as before.
TEST_F(Link, GarbageOrAnEndlessMessageClosesTheLinkWithAMessage) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"garbage", QByteArray("<update>hello</update>\0garbage<<\0", 33), "could not be read"},
        {"2 MB unterminated", QByteArray(2 * 1024 * 1024, 'x'), "more than 1 MB"},
        // Under 1 MB, but 1.2 GB once its entity is expanded: refused at its declaration.
        {"entity expansion", EntityBomb(), "document type declaration"},
    };
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    for (const Case& c : cases) {
        QTcpServer fake;
        ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
        QTcpSocket* peer = nullptr;
        QObject::connect(&fake, &QTcpServer::newConnection, [&] {
            peer = fake.nextPendingConnection();
            peer->write(c.bytes);
        });
        m_prompts.messages.clear();
        LinkThroughTheDialog({.port = fake.serverPort()});
        ASSERT_TRUE(WaitUntil([&] { return !m_prompts.messages.empty(); }, kAnswerMs)) << c.what;
        const std::string text = m_prompts.messages.back().text;
        EXPECT_NE(text.find("localhost:" + std::to_string(fake.serverPort())), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(TheLink()->State(), rlink::LinkState::Closed) << c.what;
        EXPECT_EQ(Title(), "Quorvel") << c.what;
        m_dlg->OnSwitch1022Event(0, 5); // the program goes on
        EXPECT_EQ(m_dlg->m_nPosX, 5);
    }
}

// 10,000 updates a second: the window keeps answering (its timer keeps firing) and ends where
// the last update put the source.
TEST_F(Link, AFloodOfUpdatesLeavesTheWindowAnsweringAndTakesTheNewest) {
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    ssrtest::FloodingRenderer flood(10000, 2000);
    LinkThroughTheDialog({.host = "127.0.0.1", .port = flood.Port(), .sourceId = 1});
    ASSERT_TRUE(WaitUntil([&] { return Linked(); }, kAnswerMs)) << Messages();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    ASSERT_TRUE(WaitUntil([&] { return flood.Done(); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->m_nPosX == 23 && m_dlg->m_nPosZ == 7; }, kAnswerMs))
        << m_dlg->m_nPosX << "," << m_dlg->m_nPosZ;
    tick.stop();
    EXPECT_GE(flood.Sent(), 19000);
    // The window's own answer time is measured by the link benchmark; here a stall of the kind
    // a flood caused (a second and more with each read of the socket) is what fails.
    EXPECT_LT(longest, 500) << "the window did not answer for " << longest << " ms";
    std::printf("longest the window went unanswered: %lld ms\n", static_cast<long long>(longest));
    EXPECT_EQ(TheLink()->State(), rlink::LinkState::Linked);
    EXPECT_TRUE(m_prompts.messages.empty()) << Messages();
}

// A renderer that accepts and never answers is told as one that cannot be linked to, in time.
TEST_F(Link, ARendererThatNeverAnswersIsGivenUp) {
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const std::string where = "localhost:" + std::to_string(silent.serverPort());
    LinkThroughTheDialog({.port = silent.serverPort()});
    EXPECT_EQ(Title(), "Quorvel - linking to " + where);
    ASSERT_TRUE(WaitUntil([&] { return !m_prompts.messages.empty(); },
                          rlink::RendererLink::kAnswerTimeoutMs + kAnswerMs));
    EXPECT_EQ(m_prompts.messages.back().text,
              "Could not link to the renderer at " + where + ": no answer within 5 s.");
    EXPECT_EQ(TheLink()->State(), rlink::LinkState::Closed);
    EXPECT_EQ(Title(), "Quorvel");
}

// After a link that answered, a renderer that accepts and closes at once is a failure each
// time: the tries come 1, 2 and 4 s apart; one that accepts and stays silent is named.
TEST_F(Link, ARendererThatAcceptsAndClosesIsRetriedWithABackoff) {
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    const std::string where = "localhost:" + std::to_string(fake.serverPort());
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> tries;
    std::vector<QTcpSocket*> silent;
    QObject::connect(&fake, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = fake.nextPendingConnection();
        tries.push_back(clock.elapsed());
        if (tries.size() == 1) {
            peer->write(QByteArray("<update/>\0", 10));
            peer->flush();
            QTimer::singleShot(50, peer, [peer] { peer->disconnectFromHost(); });
        } else if (tries.size() <= 3) {
            peer->disconnectFromHost();
        } else {
            silent.push_back(peer); // accepted, never answered
        }
    });
    LinkThroughTheDialog({.port = fake.serverPort()});
    ASSERT_TRUE(WaitUntil([&] { return tries.size() >= 4; }, 20000)) << tries.size();
    const qint64 first = tries[1] - tries[0], second = tries[2] - tries[1], third = tries[3] - tries[2];
    EXPECT_GE(first, 900);
    EXPECT_GE(second, first * 3 / 2) << first << " then " << second;
    EXPECT_GE(third, second * 3 / 2) << second << " then " << third;
    EXPECT_EQ(Title(), "Quorvel - link lost, retrying");
    // The fourth try is accepted and never answered.
    ASSERT_TRUE(WaitUntil([&] { return Title() == "Quorvel - no answer from " + where; },
                          rlink::RendererLink::kAnswerTimeoutMs + kAnswerMs))
        << Title();
    m_dlg->CloseLink();
    EXPECT_TRUE(m_prompts.messages.empty()) << Messages();
}

TEST_F(Link, ARefusedHostIsNamedWithItsPortAndReasonAndTheLocalSoundComesBack) {
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    const int port = ssrtest::FreePort();
    LinkThroughTheDialog({.host = "127.0.0.1", .port = port});
    ASSERT_TRUE(WaitUntil([&] { return !m_prompts.messages.empty(); }, kAnswerMs));
    EXPECT_EQ(m_prompts.messages.back().text, "Could not link to the renderer at 127.0.0.1:" +
                                                  std::to_string(port) + ": Connection refused.");
    EXPECT_EQ(TheLink()->State(), rlink::LinkState::Closed);
    EXPECT_FALSE(m_dlg->m_bLocalMuted);
}

TEST_F(Link, TheDialogRefusesBadFieldsAndRemembersGoodOnes) {
    ASSERT_NO_FATAL_FAILURE(Create());
    // The window menu offers it before the About entry.
    const auto& items = m_dlg->GetSystemMenu(false)->Items();
    const auto entry = std::find_if(items.begin(), items.end(),
                                    [](const CMenu::Item& i) { return i.id == IDM_RENDERER_LINK; });
    ASSERT_NE(entry, items.end());
    EXPECT_EQ(entry->text, "Renderer link…");
    EXPECT_EQ(items.back().id, IDM_ABOUTBOX);
    struct Case {
        LinkForm form;
        const char* says;
    } cases[] = {
        {{.host = "  ", .port = 4711}, "Enter the host name or address of the renderer."},
        {{.port = 0}, "Please enter an integer between 1 and 65535."},
        {{.port = 4711, .scale = "0"},
         "Enter the metres per sound unit as a number above 0 and at most 1000."},
        {{.port = 4711, .scale = "fast"},
         "Enter the metres per sound unit as a number above 0 and at most 1000."},
    };
    for (const Case& c : cases) {
        m_prompts.messages.clear();
        LinkForm form = c.form;
        WhenModalOpens([form](QWidget* dlg) {
            SetText(dlg, CLinkDlg::IDC_HOST, form.host);
            SetText(dlg, CLinkDlg::IDC_PORT, std::to_string(form.port));
            SetText(dlg, CLinkDlg::IDC_SCALE, form.scale);
            ClickItem(dlg, IDOK); // refused: the dialog stays
            QTimer::singleShot(0, [dlg] { ClickItem(dlg, IDCANCEL); });
        });
        m_dlg->OnSysCommand(IDM_RENDERER_LINK, 0);
        ASSERT_FALSE(m_prompts.messages.empty()) << c.says;
        EXPECT_EQ(m_prompts.messages.front().text, c.says);
        EXPECT_EQ(TheLink(), nullptr);
    }

    // Good fields are kept and shown the next time; the link itself fails (nobody listens).
    const int port = ssrtest::FreePort();
    LinkThroughTheDialog({.host = "127.0.0.1", .port = port, .scale = "0.25", .mute = false});
    const rlink::LinkSettings kept = LoadLinkSettings();
    EXPECT_EQ(kept.host, "127.0.0.1");
    EXPECT_EQ(kept.port, port);
    EXPECT_EQ(kept.metresPerUnit, 0.25);
    EXPECT_FALSE(kept.muteLocal);
    std::string shownPort, shownScale;
    WhenModalOpens([&](QWidget* dlg) {
        shownPort = qobject_cast<QLineEdit*>(Item(dlg, CLinkDlg::IDC_PORT))->text().toStdString();
        shownScale = qobject_cast<QLineEdit*>(Item(dlg, CLinkDlg::IDC_SCALE))->text().toStdString();
        ClickItem(dlg, IDCANCEL);
    });
    m_dlg->OnSysCommand(IDM_RENDERER_LINK, 0);
    EXPECT_EQ(shownPort, std::to_string(port));
    EXPECT_EQ(shownScale, "0.25");
}

TEST_F(Link, WhileLinkedTheLocalSoundIsSilentWhenAskedAndSoundsAgainAfter) {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    ASSERT_NO_FATAL_FAILURE(Create());
    ASSERT_NO_FATAL_FAILURE(ChooseSound(m_wave));
    auto loudness = [&] {
        double sum = 0;
        for (float s : m_loopback.Render(4800))
            sum += std::fabs(s);
        return sum;
    };
    ASSERT_GT(loudness(), 1.0);
    ASSERT_NO_FATAL_FAILURE(LinkANewSource());
    EXPECT_TRUE(m_dlg->m_bLocalMuted);
    EXPECT_EQ(loudness(), 0.0);
    m_dlg->CloseLink();
    EXPECT_GT(loudness(), 1.0);

    LinkThroughTheDialog({.port = m_renderer.Port(), .mute = false});
    ASSERT_TRUE(WaitUntil([&] { return Linked(); }, kAnswerMs)) << Messages();
    EXPECT_GT(loudness(), 1.0);
}

} // namespace
