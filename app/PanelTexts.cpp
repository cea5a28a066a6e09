/*
 * Gives the dialog's controls their accessible names and tooltips, makes the pads and the 3-D view
 * tell the position in words, and supplies the help text. DescribePanel walks a static table of
 * untranslated texts, translates each row for its control, then hands the ui layer callbacks for
 * the pads and the view. These callbacks read the dialog's position fields when they are called,
 * so nothing has to be refreshed when the sound moves. They hold a reference to the dialog and may
 * run only while it exists.
 */
#include "app/PanelTexts.h"

#include "app/QuorvelDlg.h"
#include "stage/Space.h"
#include "ui/accessible.h"
#include "ui/wnd.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QWidget>

namespace {

// One row of kControls. The strings are untranslated source texts; a new control needs a row to
// get its name and tooltip from DescribePanel.
struct ControlText {
    int id;
    const char* name;
    const char* tip;  // what it does
    const char* keys; // how the pointer and the keys work it
};

// QT_TRANSLATE_NOOP only marks a text for the translation tools. These constants are fixed at
// compile time, so the lookup itself has to wait for tr in DescribePanel.
constexpr const char* kButtonKeys =
    QT_TRANSLATE_NOOP("CQuorvelDlg", "Click, or Space or Enter when focused.");
constexpr const char* kPadKeys =
    QT_TRANSLATE_NOOP("CQuorvelDlg", "Click or drag in the pad; the arrow keys move it one cell.");
constexpr const char* kSwitchKeys = QT_TRANSLATE_NOOP(
    "CQuorvelDlg", "Its arrows or the wheel step it; Up and Down by one, Page Up and Page Down by ten.");
constexpr const char* kReadOutKeys = QT_TRANSLATE_NOOP("CQuorvelDlg", "The switch beside it changes it.");

// The push buttons carry their panel label as name; the rest are named by what they show.
const ControlText kControls[] = {
    {CQuorvelDlg::IDC_PAD_TOP, QT_TRANSLATE_NOOP("CQuorvelDlg", "TOP"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "TOP: place the sound as seen from above, X across and Z down."),
     kPadKeys},
    {CQuorvelDlg::IDC_PAD_FRONT, QT_TRANSLATE_NOOP("CQuorvelDlg", "FRONT"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "FRONT: place the sound as seen from the front, X across and Y up."),
     kPadKeys},
    {CQuorvelDlg::IDC_PAD_LEFT, QT_TRANSLATE_NOOP("CQuorvelDlg", "LEFT"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "LEFT: place the sound as seen from the left, Y across and Z down."),
     kPadKeys},
    {CQuorvelDlg::IDC_WAVE, QT_TRANSLATE_NOOP("CQuorvelDlg", "OPEN"),
     QT_TRANSLATE_NOOP("CQuorvelDlg",
                       "OPEN: choose a sound file (WAV, AIFF, FLAC, Ogg) and hear it in space."),
     kButtonKeys},
    {CQuorvelDlg::IDC_TEXT_X, QT_TRANSLATE_NOOP("CQuorvelDlg", "X"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "X: where the sound is, left to right (-60 to 60)."), kReadOutKeys},
    {CQuorvelDlg::IDC_TEXT_Y, QT_TRANSLATE_NOOP("CQuorvelDlg", "Y"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Y: where the sound is, down to up (-60 to 60)."), kReadOutKeys},
    {CQuorvelDlg::IDC_TEXT_Z, QT_TRANSLATE_NOOP("CQuorvelDlg", "Z"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Z: where the sound is, near to far (-60 to 60)."), kReadOutKeys},
    {CQuorvelDlg::IDC_EXIT, QT_TRANSLATE_NOOP("CQuorvelDlg", "EXIT"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "EXIT: end Quorvel; Escape and the close box do the same."),
     kButtonKeys},
    {CQuorvelDlg::IDC_HELP, QT_TRANSLATE_NOOP("CQuorvelDlg", "HELP"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "HELP: what each control and the window menu do."), kButtonKeys},
    {CQuorvelDlg::IDC_SAVE_A3D, QT_TRANSLATE_NOOP("CQuorvelDlg", "SAVE"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "SAVE: save the recorded path as an .a3d file."), kButtonKeys},
    {CQuorvelDlg::IDC_SIZE, QT_TRANSLATE_NOOP("CQuorvelDlg", "DISTANCE"),
     QT_TRANSLATE_NOOP("CQuorvelDlg",
                       "DISTANCE: choose the distance range of the sound: LARGE, MIDDLE or SMALL."),
     kButtonKeys},
    {CQuorvelDlg::IDC_PLAY, QT_TRANSLATE_NOOP("CQuorvelDlg", "PLAY"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "PLAY: play the recorded path back."), kButtonKeys},
    {CQuorvelDlg::IDC_LOAD_A3D, QT_TRANSLATE_NOOP("CQuorvelDlg", "OPEN A3D"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "OPEN A3D: load an .a3d file, its sound and its path."), kButtonKeys},
    {CQuorvelDlg::IDC_RECORD, QT_TRANSLATE_NOOP("CQuorvelDlg", "Record"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "RECORD: on, the position is recorded every 50 ms; off, it stops.\n"
                                      "Available once a WAV file is open."),
     kButtonKeys},
    {CQuorvelDlg::IDC_SWITCH_X, QT_TRANSLATE_NOOP("CQuorvelDlg", "X switch"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Step X."), kSwitchKeys},
    {CQuorvelDlg::IDC_SWITCH_Y, QT_TRANSLATE_NOOP("CQuorvelDlg", "Y switch"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Step Y."), kSwitchKeys},
    {CQuorvelDlg::IDC_SWITCH_Z, QT_TRANSLATE_NOOP("CQuorvelDlg", "Z switch"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Step Z."), kSwitchKeys},
    {CQuorvelDlg::IDC_EVENT_LIST, QT_TRANSLATE_NOOP("CQuorvelDlg", "EVENT LIST"),
     QT_TRANSLATE_NOOP("CQuorvelDlg", "EVENT LIST: edit the recorded path as a list of positions."),
     kButtonKeys},
};

std::string Axis(const char* axis, int n) {
    return std::string(axis) + " " + SpokenNumber(n);
}

} // namespace

// Writes a negative number with the minus sign U+2212 in place of the ASCII hyphen std::to_string
// gives: -5 becomes U+2212 followed by 5, while 0 and 12 stay plain.
std::string SpokenNumber(int n) {
    // Widened before the sign is turned, because the lowest int, -2147483648, has no positive
    // counterpart in int and negating it there would overflow.
    return n < 0 ? "\u2212" + std::to_string(-static_cast<long long>(n)) : std::to_string(n);
}

// Needs the controls to exist already: OnInitDialog calls it after the base class has done its
// part.
void DescribePanel(CQuorvelDlg& dlg) {
    // This loop goes first because the pads' axis names further down are built from the accessible
    // names set here.
    for (const ControlText& c : kControls) {
        CWnd* item = dlg.GetDlgItem(c.id);
        QWidget* w = item ? ui::WidgetFromHwnd(item->GetSafeHwnd()) : nullptr;
        // A row whose control or widget is missing is skipped, so the others still get their
        // texts.
        if (!w)
            continue;
        w->setAccessibleName(CQuorvelDlg::tr(c.name));
        w->setToolTip(CQuorvelDlg::tr(c.tip) + "\n" + CQuorvelDlg::tr(c.keys));
    }
    // A pad shows a cell; it stands for the position in its plane.
    const struct {
        int id;
        const char* first;
        const char* second;
        // Pointers to members rather than values, so that a callback finds the position of the
        // moment it is asked and not the one at set-up.
        int CQuorvelDlg::*a;
        int CQuorvelDlg::*b;
    } pads[] = {{CQuorvelDlg::IDC_PAD_TOP, "X", "Z", &CQuorvelDlg::m_nPosX, &CQuorvelDlg::m_nPosZ},
                {CQuorvelDlg::IDC_PAD_FRONT, "X", "Y", &CQuorvelDlg::m_nPosX, &CQuorvelDlg::m_nPosY},
                {CQuorvelDlg::IDC_PAD_LEFT, "Y", "Z", &CQuorvelDlg::m_nPosY, &CQuorvelDlg::m_nPosZ}};
    // Each of a pad's axes is a slider of its own to a screen reader, set as its switch sets it.
    const auto axis = [&dlg](const std::string& pad, const char* name, int CQuorvelDlg::*value) {
        // The handler is picked by the first letter of the axis name. Only X and Y are tested and
        // any other letter goes to Z's handler, so a further axis would need a test of its own.
        void (CQuorvelDlg::*step)(long, long) = name[0] == 'X'   ? &CQuorvelDlg::OnSwitch1022Event
                                                : name[0] == 'Y' ? &CQuorvelDlg::OnSwitch1023Event
                                                                 : &CQuorvelDlg::OnSwitch1024Event;
        // The pad's name goes in front to tell equal axes apart: untranslated, X is "TOP X" on one
        // pad and "FRONT X" on another, though both read and set the same field.
        return ui::AccessibleAxis{pad + " " + name, ROOM_MIN, ROOM_MAX, [&dlg, value] { return dlg.*value; },
                                  [&dlg, step](int v) { (dlg.*step)(0, v); }};
    };
    for (const auto& p : pads)
        if (CWnd* item = dlg.GetDlgItem(p.id)) {
            // p is captured by value because pads is a local array, gone by the time the callback
            // runs. For the top pad at X 12 and Z 5 the text is "X 12, Z 5".
            ui::SetAccessibleValueSource(item->GetSafeHwnd(), [&dlg, p] {
                return Axis(p.first, dlg.*p.a) + ", " + Axis(p.second, dlg.*p.b);
            });
            const std::string pad = ui::WidgetFromHwnd(item->GetSafeHwnd())->accessibleName().toStdString();
            ui::SetAccessibleAxes(item->GetSafeHwnd(), {axis(pad, p.first, p.a), axis(pad, p.second, p.b)});
        }
    // The view is described by a rectangle of the dialog and not by a control. OnInitDialog
    // excludes the same rectangle from the system menu, so the two have to change together.
    ui::AddAccessibleGraphic(dlg.GetSafeHwnd(), RECT{0, 0, 300, 300},
                             CQuorvelDlg::tr("3-D view").toStdString(), [&dlg] {
                                 // A null m_pMarkerFrame stands for no open sound; the position is
                                 // then left unsaid.
                                 if (!dlg.m_pMarkerFrame)
                                     return CQuorvelDlg::tr("No sound is open yet.").toStdString();
                                 // One arg call with three strings fills all the places together,
                                 // so a translation may put %1, %2 and %3 in another order.
                                 return CQuorvelDlg::tr("The sound is at %1, %2, %3.")
                                     .arg(QString::fromStdString(Axis("X", dlg.m_nPosX)),
                                          QString::fromStdString(Axis("Y", dlg.m_nPosY)),
                                          QString::fromStdString(Axis("Z", dlg.m_nPosZ)))
                                     .toStdString();
                             });
}

// HelpPage reads this text as Markdown, so the resource has to stay in that form.
std::string HelpText() {
    CString text;
    text.LoadString(IDS_HELP);
    return text;
}

// The text document serves only as a converter, Markdown in and HTML out; OnClickHelp passes the
// result to a message box.
std::string HelpPage() {
    QTextDocument page;
    page.setMarkdown(QString::fromStdString(HelpText()));
    return page.toHtml().toStdString();
}
