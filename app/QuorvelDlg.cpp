// The main dialog's own part: construction, window creation and its end, initialisation, the
// system menu, the help and exit buttons and the event sink table. The subsystems add their
// handlers in scene/, audio/ and recording/; creation and the end call each one's own part.

#include "app/QuorvelDlg.h"

#include "app/LinkHost.h"
#include "StartUp.h"
#include "app/PanelTexts.h"
#include "recording/WorkFile.h" // PLAY's samples, which the dialog holds
#include "win/files.h"
#include "ui/prompt.h"
#include "ui/resource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <future>

bool CQuorvelDlg::s_bFirstPaint = true;

const ui::ResourceModule& QuorvelResources() {
    static const ui::ResourceModule module{":/quorvel"};
    return module;
}

namespace {
// The program's icon is read on a worker thread from the moment the first dialog is made (the
// first picture read also looks up the image readers) until the window is given its icon.
const std::shared_future<QImage>& ReadingProgramIcon() {
    static const std::shared_future<QImage> reading =
        std::async(std::launch::async, [] {
            return ui::LoadIconResource(QuorvelResources(), IDR_MAINFRAME, 32);
        }).share();
    return reading;
}
const QImage& ProgramIcon() {
    return ReadingProgramIcon().get();
}
} // namespace

CQuorvelDlg::CQuorvelDlg(CWnd* parent) : CDialog(IDD_QUORVEL_DIALOG, parent) {
    ReadingProgramIcon();
}

// The window's end releases the sound; a dialog whose window never opened releases it here.
CQuorvelDlg::~CQuorvelDlg() {
    ReleaseAudio();
}

std::string CQuorvelDlg::WorkFilePath() const {
    return m_szWindowsDir + "/" + A3D_WORK_FILE;
}

int CQuorvelDlg::OnCreate() {
    if (CDialog::OnCreate() == -1)
        return -1;
    m_strA3dPath.Empty();
    m_bRecording = 0;
    m_bLeftMoved = 0;
    m_bRightMoved = 0;
    m_bPlaying = 0;
    m_szWindowsDir = win::GetWindowsDirectory();
    // A work file left by an earlier run is stale; a missing one is fine. One that still holds
    // a path is kept under recovered/ first.
    if (KeepRecoveredPath())
        win::DeleteFile(WorkFilePath());

    m_menuSize.CreatePopupMenu();
    m_menuSize.AppendMenu(MF_STRING, ID_SIZE_LARGE, tr("LARGE").toStdString());
    m_menuSize.AppendMenu(MF_STRING, ID_SIZE_MIDDLE, tr("MIDDLE").toStdString());
    m_menuSize.AppendMenu(MF_STRING | MF_CHECKED, ID_SIZE_SMALL, tr("SMALL").toStdString());

    if (CreateAudio() == -1) {
        m_bNoAudio = true;
        return -1;
    }

    if (QWidget* w = ui::WidgetFromHwnd(m_hWnd))
        m_nBitsPerPixel = w->depth();

    if (CreateScene() == -1)
        return -1;
    return 0;
}

void CQuorvelDlg::OnDestroy() {
    // The renderer's source goes with the window, and so does the sound device: closed, it
    // finishes what it was writing.
    CloseLink();
    ReleaseAudio();
    CDialog::OnDestroy();
    ReleaseScene();
}

bool CQuorvelDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* sysMenu = GetSystemMenu(false)) {
        AddSoundMenu(sysMenu);
        AddPathMenu(sysMenu);
        // The program's own commands come before the About entry, which stays last.
        sysMenu->AppendMenu(MF_STRING, IDM_RENDERER_LINK,
                            QCoreApplication::translate("CQuorvelDlg", "Renderer link\u2026").toStdString());
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            sysMenu->AppendMenu(MF_SEPARATOR);
            sysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    m_hIcon = &ProgramIcon();
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);
    // A right-click in the 3-D view drags the marker in depth; elsewhere it opens the system menu.
    SetSystemMenuExclusion(RECT{0, 0, 300, 300});
    DescribePanel(*this);
    m_strBaseTitle = GetWindowText();
    if (!m_strStartLink.IsEmpty())
        OpenStartLink();
    if (!m_strPendingFile.empty()) {
        // Opened once the modal run has shown the window, as if chosen then.
        QTimer::singleShot(0, Widget(), [this] { OpenFile(std::exchange(m_strPendingFile, {})); });
    }
    return true;
}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* line = GetDlgItem(IDC_VERSION))
        line->SetWindowText(QString::fromStdString(line->GetWindowText())
                                .arg(QString::fromLatin1(QUORVEL_VERSION))
                                .toStdString());
    return true;
}

void CQuorvelDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXIT, m_ctlExit);
    DDX_Control(pDX, IDC_PAD_FRONT, m_ctlPad1008);
    DDX_Control(pDX, IDC_HELP, m_ctlHelp);
    DDX_Control(pDX, IDC_PAD_LEFT, m_ctlPad1009);
    DDX_Control(pDX, IDC_WAVE, m_ctlWave);
    DDX_Control(pDX, IDC_PAD_TOP, m_ctlPad1007);
    DDX_Control(pDX, IDC_TEXT_X, m_ctlText1011);
    DDX_Control(pDX, IDC_TEXT_Y, m_ctlText1012);
    DDX_Control(pDX, IDC_TEXT_Z, m_ctlText1013);
    DDX_Control(pDX, IDC_SWITCH_X, m_ctlSwitch1022);
    DDX_Control(pDX, IDC_SWITCH_Y, m_ctlSwitch1023);
    DDX_Control(pDX, IDC_SWITCH_Z, m_ctlSwitch1024);
    DDX_Control(pDX, IDC_RECORD, m_ctlRecord);
}

void CQuorvelDlg::OnSysCommand(UINT id, LPARAM lParam) {
    const UINT command = id & 0xFFF0;
    if (command == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else if (command == IDM_OUTPUT_CONFIGURED || command == IDM_OUTPUT_HEADPHONES ||
               command == IDM_OUTPUT_SPEAKERS) {
        OnOutputChoice(command);
    } else if (command == IDM_GLIDE) {
        OnGlideChoice(!m_bGlide);
    } else if (command == IDM_OUTPUT_HEAD_DATA || command == IDM_OUTPUT_BUILT_IN) {
        OnHeadDataChoice(command);
    } else if (command == IDM_EXPORT_SOUND) {
        OnExportSound();
    } else if (command >= IDM_LAYOUT_FIRST && command <= IDM_LAYOUT_LAST) {
        OnLayoutChoice(command);
    } else if (command == IDM_RENDERER_LINK) {
        OnRendererLink();
    } else if (OnPathCommand(command)) {
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

HICON CQuorvelDlg::OnQueryDragIcon() {
    return m_hIcon;
}

void CQuorvelDlg::OnVScroll(UINT code, UINT pos, CWnd* bar) {
    CDialog::OnVScroll(code, pos, bar);
}

bool CQuorvelDlg::ConfirmQuit() {
    if (!PathIsUnsaved())
        return true;
    const std::string question =
        QCoreApplication::translate("CQuorvelDlg", "The recorded path has not been saved. Quit anyway?")
            .toStdString();
    return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CQuorvelDlg::OnClickExit() {
    if (ConfirmQuit())
        EndDialog(0);
}

// Enter, Escape, the close box and the window menu's Close all end here.
void CQuorvelDlg::OnOK() {
    if (ConfirmQuit())
        CDialog::OnOK();
}

void CQuorvelDlg::OnCancel() {
    if (ConfirmQuit())
        CDialog::OnCancel();
}

void CQuorvelDlg::RaiseWindow() {
    QWidget* w = Widget();
    if (!w || !w->isVisible())
        return;
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

void CQuorvelDlg::OpenFile(const std::string& path) {
    QWidget* self = Widget();
    if (!self)
        return;
    // While the window is not up yet, or a box of ours waits for an answer, the file waits too.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!self->isVisible() || (modal && modal != self)) {
        QTimer::singleShot(200, self, [this, path] { OpenFile(path); });
        return;
    }
    RaiseWindow();
    const QString file = QString::fromStdString(path);
    if (const QString problem = FileArgumentProblem(file); !problem.isEmpty()) {
        AfxMessageBox(problem.toStdString(), MB_OK | MB_ICONERROR);
        return;
    }
    if (FileKindOf(file) == FileKind::Wave)
        OpenWave(path);
    else
        OpenA3d(path);
}

void CQuorvelDlg::OnClickHelp() {
    AfxMessageBox(HelpPage(), MB_OK);
}

std::span<const EventSinkRow> CQuorvelDlg::GetEventSinkMap() const {
    static const EventSinkRow rows[] = {
        ON_EVENT(CQuorvelDlg, IDC_WAVE, DISPID_CLICK, OnClickWave),
        ON_EVENT(CQuorvelDlg, IDC_PAD_FRONT, 1, OnPad1008Event),
        ON_EVENT(CQuorvelDlg, IDC_PAD_TOP, 1, OnPad1007Event),
        ON_EVENT(CQuorvelDlg, IDC_PAD_LEFT, 1, OnPad1009Event),
        ON_EVENT(CQuorvelDlg, IDC_EXIT, DISPID_CLICK, OnClickExit),
        ON_EVENT(CQuorvelDlg, IDC_HELP, DISPID_CLICK, OnClickHelp),
        ON_EVENT(CQuorvelDlg, IDC_LOAD_A3D, DISPID_CLICK, OnClickLoadA3d),
        ON_EVENT(CQuorvelDlg, IDC_PLAY, DISPID_CLICK, OnClickPlay),
        ON_EVENT(CQuorvelDlg, IDC_SAVE_A3D, DISPID_CLICK, OnClickSaveA3d),
        ON_EVENT(CQuorvelDlg, IDC_RECORD, 1, OnRecordEvent),
        ON_EVENT(CQuorvelDlg, IDC_SIZE, DISPID_CLICK, OnClickSize),
        ON_EVENT(CQuorvelDlg, IDC_SWITCH_X, 1, OnSwitch1022Event),
        ON_EVENT(CQuorvelDlg, IDC_SWITCH_Y, 1, OnSwitch1023Event),
        ON_EVENT(CQuorvelDlg, IDC_SWITCH_Z, 1, OnSwitch1024Event),
        ON_EVENT(CQuorvelDlg, IDC_EVENT_LIST, DISPID_CLICK, OnClickEventList),
    };
    return rows;
}
