#pragma once
// The main dialog: the hub that holds every object of the program. Each subsystem folder
// defines the member operations that belong to it (scene/, audio/, recording/).

#include "app/ControlWrappers.h"
#include "ui/cstring.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct IDirect3DRM;
struct IDirectDrawClipper;
struct IDirect3DRMDevice;
struct IDirect3DRMViewport;
struct IDirect3DRMFrame;
struct IDirect3DRMMesh;
class CAudioDevice;
class CAudioListener;
class CAudioSource;
class CLinkHost;
struct PathSample; // recording/: the work file's sample, which PLAY reads
namespace rlink {
struct LinkSettings;
}
// scene/: the drawn path, kept between paints.
struct CPathLayer;
struct CPathLayerFree {
    void operator()(CPathLayer* layer) const;
};

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_QUORVEL_DIALOG = 102;
constexpr unsigned IDS_ABOUTBOX = 101;
constexpr int IDR_MAINFRAME = 128;
constexpr UINT IDM_ABOUTBOX = 0x0010;
constexpr UINT IDM_RENDERER_LINK = 0x0020;
constexpr UINT ID_SIZE_LARGE = 102, ID_SIZE_MIDDLE = 103, ID_SIZE_SMALL = 104;
// The window menu's sound commands: the Output choice and the bounce of the path.
constexpr UINT IDM_OUTPUT_CONFIGURED = 0x0150, IDM_OUTPUT_HEADPHONES = 0x0160, IDM_OUTPUT_SPEAKERS = 0x0170,
               IDM_EXPORT_SOUND = 0x0180, IDM_GLIDE = 0x0190;
// Export layout: one command per layout, in the order of render::LAYOUTS.
constexpr UINT IDM_LAYOUT_FIRST = 0x0200, IDM_LAYOUT_STEP = 0x0010, IDM_LAYOUT_LAST = 0x0260;
// Output: the headphones data set of the listener's choosing, and back to the built-in one.
constexpr UINT IDM_OUTPUT_HEAD_DATA = 0x0510, IDM_OUTPUT_BUILT_IN = 0x0520;
// The window menu's path commands: Show path, and the Playback submenu's order, speed and Stop.
constexpr UINT IDM_SHOW_PATH = 0x0410, IDM_PLAY_ONCE = 0x0420, IDM_PLAY_LOOP = 0x0430,
               IDM_PLAY_BACK_AND_FORTH = 0x0440, IDM_SPEED_HALF = 0x0450, IDM_SPEED_NORMAL = 0x0460,
               IDM_SPEED_DOUBLE = 0x0470, IDM_PLAY_STOP = 0x0480;
constexpr UINT_PTR TIMER_RECORD = 1;
constexpr UINT_PTR TIMER_PLAY = 2;

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
    static constexpr int IDC_VERSION = 1001;

protected:
    // The version line names the build's version, as --version does.
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange*) override {}
};

class CQuorvelDlg : public CDialog {
    Q_DECLARE_TR_FUNCTIONS(CQuorvelDlg)

public:
    explicit CQuorvelDlg(CWnd* parent = nullptr);
    ~CQuorvelDlg() override;

    // Source position (scene/)
    void SetSourcePosition(float u, float v, float w);
    // Scene (scene/)
    int CreateScene();
    bool SetDeviceAndViewport();
    void SetRenderQuality();
    bool SetupScene(IDirect3DRMFrame* scene, IDirect3DRMFrame* camera);
    void CreateMarker();
    // Releases the device, the viewport, the frames and the marker (the window's end).
    void ReleaseScene();
    // Audio (audio/)
    // The 3-D sound follows the stored position in whole units; without a loaded sound, nothing.
    void MoveSound(int x, int y, int z);
    int CreateAudio(); // OnCreate step 7: 0, or -1 after the teardown
    void LoadSound(const char* path);
    // The distance range checked in the size menu (SMALL when none is), and applying it to the
    // playing sound: what is checked is what is heard.
    float CheckedDistance() const;
    void ApplyCheckedDistance();
    // Releases the source, the listener and the device, in that order (the window's end).
    void ReleaseAudio();
    // Silences the local sound or lets it play on from where it stopped (m_bLocalMuted).
    void MuteLocalSound(bool mute);
    // A sound is loaded into the 3-D buffer.
    bool SoundLoaded() const;
    // The sound stops gliding along the path and stays where it is.
    void StopGlide();
    // The window could not start for want of a sound device.
    bool m_bNoAudio = false;

    // Control events (routed by the event sink table)
    void OnClickWave();
    void OnPad1008Event(short p1, short p2, short p3);
    void OnPad1007Event(short p1, short p2, short p3);
    void OnPad1009Event(short p1, short p2, short p3);
    void OnClickExit();
    void OnClickHelp();
    void OnClickLoadA3d();
    void OnClickPlay();
    void OnClickSaveA3d();
    void OnRecordEvent(long hWnd, long newValue);
    void OnClickSize();
    void OnSwitch1022Event(long q1, long q2);
    void OnSwitch1023Event(long q1, long q2);
    void OnSwitch1024Event(long q1, long q2);
    void OnClickEventList();

    // Window menu: the Output submenu and "Export sound…" (app/SoundMenu.cpp)
    void AddSoundMenu(CMenu* sysMenu);
    // Applies an Output command (IDM_OUTPUT_*) to the playing sound; `remember` keeps it for the
    // next start. A refused HRTF is said once and the menu shows speakers.
    void OnOutputChoice(UINT id, bool remember = true);
    // "Headphones data set…" (a .sofa file) or "Built-in"; a file that cannot be used is said
    // with its reason and the data set in force stays.
    void OnHeadDataChoice(UINT id);
    bool UseHeadData(const std::string& sofaFile, bool remember);
    void ShowHeadData();
    void OnExportSound();
    // Checks an Export layout command (IDM_LAYOUT_*) and keeps it for later exports and starts.
    void OnLayoutChoice(UINT id);
    // Renderer link (app/QuorvelDlgLink.cpp): the window menu's dialog, the link it opens, and
    // what comes back from it.
    void OnRendererLink();
    void OpenLink(const rlink::LinkSettings& settings);
    void OpenStartLink();
    void CloseLink();
    // The loaded sound changed (path empty when none could be loaded).
    void SoundChanged(const std::string& path);
    // The source moved (MoveSound's every move): the renderer's source follows.
    void SourceMoved(int x, int y, int z);
    void OnRendererMoved(int x, int z);
    void OnLinkTitle(const std::string& title);
    // The local sound is silent while a link that asks for it is up.
    void ApplyLocalMute();
    // The link asked for on the command line: "HOST:PORT" and the source id (0: a new source).
    CString m_strStartLink;
    int m_nStartLinkSource = 0;
    // Made by OpenLink, deleted by CloseLink (and so with the window).
    CLinkHost* m_pLinkHost = nullptr;
    bool m_bLocalMuted = false;
    CString m_strBaseTitle;

    // Window messages (public so tests can drive the handlers as the framework does)
    int OnCreate() override;
    void OnDestroy() override;
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnRButtonDown(UINT flags, POINT pt) override;
    void OnRButtonUp(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    void OnVScroll(UINT code, UINT pos, CWnd* bar) override;
    HICON OnQueryDragIcon() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    std::span<const EventSinkRow> GetEventSinkMap() const override;

    // The work file: A3D_WORK_FILE ("a3dsave.tmp") in m_szWindowsDir.
    std::string WorkFilePath() const;

    // Files handed in from the command line or by a later start, as OPEN (a .wav) or OPEN A3D
    // (an .a3d) would take them; waits while another box of the program is open.
    void OpenFile(const std::string& path);
    void OpenWave(const std::string& path); // audio/: OPEN with this file chosen
    void LoadA3d(const std::string& path);  // recording/: OPEN A3D with this file chosen
    void OpenA3d(const std::string& path);  // recording/: LoadA3d after the questions OPEN A3D asks
    void RaiseWindow();
    // recording/: the work file holds samples that match neither the .a3d file last saved nor
    // the one last loaded (a path recorded or edited since).
    bool PathIsUnsaved() const;
    // recording/: at start, a work file with samples left by an earlier session is copied to
    // recovered/ and the user is told; false when it could not be kept (it must stay).
    bool KeepRecoveredPath();
    // Every way out asks this first: true when the program may end.
    bool ConfirmQuit();
    void OnOK() override;
    void OnCancel() override;

    // Data members, in the order the dialog declares them.
    IDirect3DRM* m_pD3DRM = nullptr;
    IDirectDrawClipper* m_pClipper = nullptr;
    IDirect3DRMDevice* m_pDevice = nullptr;
    IDirect3DRMViewport* m_pViewport = nullptr;
    IDirect3DRMFrame* m_pScene = nullptr;
    IDirect3DRMFrame* m_pCamera = nullptr;
    int m_nBitsPerPixel = 0;
    IDirect3DRMMesh* m_pMarkerMesh = nullptr;
    IDirect3DRMFrame* m_pMarkerFrame = nullptr;
    int m_nLastX = 0;
    int m_nLastY = 0;
    BOOL m_bRightDrag = 0;
    BOOL m_bLeftDrag = 0;
    BOOL m_bLeftMoved = 0;
    BOOL m_bRightMoved = 0;
    BOOL m_bRecording = 0;
    CMenu m_menuSize;
    CString m_strA3dPath;
    // Paths are held whole (no fixed buffer): a chosen path is never cut or overflowed.
    CString m_szWavePath;
    CString m_szWindowsDir;
    int m_nPosX = 0;
    int m_nPosY = 0;
    int m_nPosZ = 0;
    int m_nRecIndex = 0;
    BOOL m_bPlaying = 0;
    CAudioDevice* m_pAudio = nullptr;
    CAudioListener* m_pListener = nullptr;
    CAudioSource* m_pSource = nullptr;
    // The hosted controls of template 102, by id; those bound to a member sit beside it.
    static constexpr int IDC_SAVE_A3D = 1017, IDC_SIZE = 1018, IDC_PLAY = 1019, IDC_LOAD_A3D = 1020,
                         IDC_EVENT_LIST = 1025;
    static constexpr int IDC_EXIT = 1014;
    CVornButton m_ctlExit;
    static constexpr int IDC_PAD_TOP = 1007, IDC_PAD_FRONT = 1008, IDC_PAD_LEFT = 1009;
    CPadrix m_ctlPad1008;
    static constexpr int IDC_HELP = 1015;
    CVornButton m_ctlHelp;
    CPadrix m_ctlPad1009;
    static constexpr int IDC_WAVE = 1010; // "OPEN"
    CVornButton m_ctlWave;
    CPadrix m_ctlPad1007;
    static constexpr int IDC_TEXT_X = 1011, IDC_TEXT_Y = 1012, IDC_TEXT_Z = 1013;
    CVorntext m_ctlText1011;
    CVorntext m_ctlText1012;
    CVorntext m_ctlText1013;
    static constexpr int IDC_SWITCH_X = 1022, IDC_SWITCH_Y = 1023, IDC_SWITCH_Z = 1024;
    CZarnSWButton m_ctlSwitch1022;
    CZarnSWButton m_ctlSwitch1023;
    CZarnSWButton m_ctlSwitch1024;
    static constexpr int IDC_RECORD = 1021;
    CZarnButton m_ctlRecord;
    HICON m_hIcon = nullptr;
    // Beyond the dialog's own members: the .a3d file last saved to, and the file to open once
    // the window is up (the command line's FILE).
    std::string m_strSavedPath;
    std::string m_strPendingFile;
    // And the window menu's Output submenu and the sound loaded now (empty when none): what an
    // export moves along the path and what the renderer link plays. It is not always the one last
    // chosen (`m_szWavePath`, which a recording names): an .a3d file loads the sound it names,
    // and a chosen file that fails to load leaves no sound.
    CMenu m_menuOutput;
    CString m_strSoundPath;
    // PLAY: the path read when it was pressed, and when its first sample is reached; between two
    // samples the sound glides (the window menu's "Glide between samples") while the marker steps.
    std::vector<PathSample> m_playSamples;
    bool m_bGlide = true;
    bool m_bPlayTick = false;
    // recording/: the sound glides on PLAY's course (its order and speed) from `pathMs` (where the
    // path is at speed 1) at `origin`; ResumeGlide goes on from the place the last tick showed.
    void StartGlide(double pathMs, std::chrono::steady_clock::time_point origin);
    void ResumeGlide();
    void OnGlideChoice(bool glide, bool remember = true);
    CMenu m_menuLayout; // Export layout

    // Beyond the dialog's own members: the path as the room shows it and PLAY goes through it
    // (recording/PathMenu.cpp, scene/PathPaint.cpp).
    void AddPathMenu(CMenu* sysMenu); // Show path and Playback; reads the work file's path
    bool OnPathCommand(UINT id);      // false: not a path command
    void ReloadPath();                // m_vPath from the work file, then PathChanged
    void PathChanged();               // scene/: the path is to be drawn again
    void PathMarkMoved(int was);      // scene/: the playhead or highlight left sample `was`
    void PaintPath(QImage* surface);  // scene/: the path over the rendered view
    bool PathDrawnWhole() const;      // scene/: a long path's last part is in the picture
    bool PlaybackTick();              // recording/: false when PLAY's own tick plays this one
    CMenu m_menuPlayback;
    bool m_bShowPath = true;
    int m_nPlaybackOrder = 0;                // 0 once, 1 loop, 2 back and forth
    double m_dPlaybackSpeed = 1.0;           // 0.5, 1 or 2
    double m_dPlayAt = 0.0;                  // where PlaybackTick's next tick is, in samples from the start
    int m_nPlayheadSample = -1;              // the sample PLAY is at, -1 when not playing
    int m_nPathHighlight = -1;               // the sample the event list selects, -1 when none
    std::vector<std::array<int, 3>> m_vPath; // the work file's samples: X, Y, Z in sound units
    int m_nPathVersion = 0; // changes when m_vPath is replaced, not when a recording adds to it
    std::unique_ptr<CPathLayer, CPathLayerFree> m_pPathLayer;

    // The first paint makes the device and the scene setup; shared by the whole process.
    static bool s_bFirstPaint;
};

// The program's resource module (":/quorvel").
const ui::ResourceModule& QuorvelResources();
