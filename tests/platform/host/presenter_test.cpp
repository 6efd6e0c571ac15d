/*
 * Drives real windows through the calls a program would make and checks what reaches a presenter:
 * the composed screen, the PNG snapshots, the list of changes and the areas drawn. Most tests
 * create windows with Make, paint or alter them, and then read pixels or the records a presenter
 * kept. Changes are told when PresentChanges runs, so a test acts first, calls it, and compares
 * the calls recorded in between. The window state and the current presenter are shared by the
 * whole program, which is why the fixtures clear old records before they measure.
 */
#include "platform/host/headless.h"
#include "platform/host/presenter.h"

#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/pngcodec.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"
#include "platform/windows/mouse.h"
#include "tests/support/tempfiles.h"
#include "tests/support/windowtest.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

// Paints a solid colour on part of a window's client area.
void Fill(HWND h, const TRect& r, TColor color) {
    // The context and the rectangle are both in client coordinates. The brush is never selected
    // into the context, so it can be deleted before the context is released.
    HDC dc = GetDC(h);
    HBRUSH brush = CreateSolidBrush(COLORREF(color));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(h, dc);
}

void FillClient(HWND h, TColor color) {
    TRect r;
    GetClientRect(h, r);
    Fill(h, r, color);
}

// Converts to the pixel layout of a surface and drops the top byte, so comparisons look at colour
// alone. The pixel on the other side must be masked the same way.
std::uint32_t Rgb(TColor color) { return ColorRefToPixel(COLORREF(color)) & 0xFFFFFF; }

// A point in the surface's own coordinates and the colour expected there.
struct TProbe {
    TPoint At;
    TColor Color;
};

// Probes must lie inside the surface, since X indexes straight into the row. A mismatch does not
// stop the loop, so one run lists all wrong points.
void ExpectPixels(TSurface& surface, const std::vector<TProbe>& probes, const std::string& when) {
    TPixelView v = surface.PixelView();
    for (const TProbe& p : probes)
        EXPECT_EQ(v.Row(p.At.Y)[p.At.X] & 0xFFFFFF, Rgb(p.Color)) << when << " at " << p.At.X << "," << p.At.Y;
}

// The same label gives the same file name, so tests remove what they write.
std::string TempPng(const std::string& name) {
    return test::TempFilePath("velmora_host_" + name + ".png");
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed read the
// decoding still goes ahead with whatever data holds.
TRasterImage ReadPngFile(const std::string& path) {
    TBytes data;
    String reason;
    EXPECT_TRUE(TryReadWholeFile(Utf8ToString(path), data, reason));
    return ReadPng(data.data(), data.size());
}

// ---- the headless presenter's snapshots

class HeadlessSnapshotTest : public WindowTest {};

TEST_F(HeadlessSnapshotTest, ComposesVisibleWindowsInZOrderAtTheirPositions) {
    const TColor background = TColor(GetSysColor(COLOR_DESKTOP));
    const HWND a = Make("A", WS_POPUP | WS_VISIBLE, Rect(100, 100, 300, 250));
    // Made after A and so above it. The two overlap from (200,150) to (300,250), which is why
    // (250,200) is the probe that tells their order. Right and bottom edges are exclusive, so
    // (400,300) is already background.
    const HWND b = Make("B", WS_POPUP | WS_VISIBLE, Rect(200, 150, 400, 300));
    FillClient(a, clRed);
    FillClient(b, clBlue);

    ExpectPixels(*ComposeScreen(),
                 {{{150, 120}, clRed}, {{350, 280}, clBlue}, {{250, 200}, clBlue}, {{50, 50}, background},
                  {{400, 300}, background}},
                 "B above A");

    // Nothing is repainted here: A must show red where B covered it, so each window's pixels have
    // to outlive being covered.
    BringWindowToTop(a);
    ExpectPixels(*ComposeScreen(), {{{250, 200}, clRed}, {{350, 280}, clBlue}}, "A above B");

    ShowWindow(a, SW_HIDE);
    ExpectPixels(*ComposeScreen(), {{{150, 120}, background}, {{250, 200}, clBlue}}, "A hidden");

    // Partly off the screen: the part on it is shown.
    SetWindowPos(b, nullptr, -50, -40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // B is 200 by 150, so from (-50,-40) it reaches (150,110). Its last visible pixel is
    // (149,109), and the next one diagonally is background because A is still hidden.
    ExpectPixels(*ComposeScreen(), {{{0, 0}, clBlue}, {{149, 109}, clBlue}, {{150, 110}, background}}, "B off screen");
}

TEST_F(HeadlessSnapshotTest, SnapshotsAreFilesOfTheScreenAndOfOneWindow) {
    const HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, Rect(10, 10, 210, 160));
    // The bounds are relative to the parent's client area. A plain popup has no frame, so the
    // child covers (30,40) to (130,90) on the screen, and (35,45) falls in it while (15,15) shows
    // the parent.
    const HWND child = Make("child", WS_CHILD | WS_VISIBLE, Rect(20, 30, 120, 80), parent);
    // The parent is filled first, since a parent without WS_CLIPCHILDREN can draw over its
    // children.
    FillClient(parent, clLime);
    FillClient(child, clYellow);

    const std::string screenFile = TempPng("screen"), parentFile = TempPng("parent"), childFile = TempPng("child");
    SnapshotScreen(Utf8ToString(screenFile));
    SnapshotWindow(parent, Utf8ToString(parentFile));
    SnapshotWindow(child, Utf8ToString(childFile));

    const TRasterImage screen = ReadPngFile(screenFile);
    TRect desktop;
    GetWindowRect(GetDesktopWindow(), desktop);
    EXPECT_EQ(screen.Width, desktop.Width());
    EXPECT_EQ(screen.Height, desktop.Height());
    EXPECT_EQ(screen.At(15, 15) & 0xFFFFFF, Rgb(clLime));
    EXPECT_EQ(screen.At(35, 45) & 0xFFFFFF, Rgb(clYellow));

    // The image starts at the window's own corner, not the screen's: 210 - 10 gives 200 across,
    // and the child begins at (20,30) in it.
    const TRasterImage whole = ReadPngFile(parentFile);
    EXPECT_EQ(whole.Width, 200);
    EXPECT_EQ(whole.Height, 150);
    EXPECT_EQ(whole.At(5, 5) & 0xFFFFFF, Rgb(clLime));
    EXPECT_EQ(whole.At(25, 35) & 0xFFFFFF, Rgb(clYellow));

    // A child is saved alone, with its own corner as (0,0), so (99,49) is its last pixel.
    const TRasterImage part = ReadPngFile(childFile);
    EXPECT_EQ(part.Width, 100);
    EXPECT_EQ(part.Height, 50);
    EXPECT_EQ(part.At(0, 0) & 0xFFFFFF, Rgb(clYellow));
    EXPECT_EQ(part.At(99, 49) & 0xFFFFFF, Rgb(clYellow));

    for (const std::string& f : {screenFile, parentFile, childFile}) std::filesystem::remove(f);

    // A missing window and the desktop window are both refused as invalid operations, while a path
    // that cannot be created raises the file error instead.
    EXPECT_THROW(SnapshotWindow(nullptr, Utf8ToString(TempPng("none"))), EInvalidOperation);
    EXPECT_THROW(SnapshotWindow(GetDesktopWindow(), Utf8ToString(TempPng("none"))), EInvalidOperation);
    EXPECT_THROW(SnapshotWindow(parent, u"/nonexistent-folder/out.png"), EFCreateError);
}

// The writer takes the pixels when asked, writes them later: a window that
// changes afterwards is saved as it was, the file is the one SnapshotWindow
// writes, and a file that cannot be written is told at Finish.
TEST_F(HeadlessSnapshotTest, TheWriterSavesThePixelsOfTheMomentItWasAsked) {
    const HWND parent = Make("parent", WS_POPUP | WS_VISIBLE, Rect(10, 10, 210, 160));
    const HWND child = Make("child", WS_CHILD | WS_VISIBLE, Rect(20, 30, 120, 80), parent);
    FillClient(parent, clLime);
    FillClient(child, clYellow);
    const std::string direct = TempPng("direct"), first = TempPng("first"), second = TempPng("second");
    // The reference file, taken while the child is still yellow.
    SnapshotWindow(child, Utf8ToString(direct));
    {
        TSnapshotWriter writer;
        writer.Add(child, Utf8ToString(first));
        // Falls between the two requests, so the first file must keep the yellow child and the
        // second must show it blue inside a parent that is still lime.
        FillClient(child, clBlue);
        writer.Add(parent, Utf8ToString(second));
        FillClient(parent, clRed);
        writer.Finish();
    }
    // Compares whole files rather than pixels, so the writer must also encode exactly as
    // SnapshotWindow does.
    const auto bytes = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(first), bytes(direct));
    const TRasterImage whole = ReadPngFile(second);
    EXPECT_EQ(whole.At(5, 5) & 0xFFFFFF, Rgb(clLime));
    EXPECT_EQ(whole.At(25, 35) & 0xFFFFFF, Rgb(clBlue));
    for (const std::string& f : {direct, first, second}) std::filesystem::remove(f);

    TSnapshotWriter writer;
    // A bad window is refused at once, unlike a bad path, which Add accepts and Finish reports.
    EXPECT_THROW(writer.Add(nullptr, Utf8ToString(TempPng("none"))), EInvalidOperation);
    writer.Add(parent, u"/nonexistent-folder/out.png");
    // Queued behind the failing file to show that one failure does not stop the rest.
    writer.Add(child, Utf8ToString(first));
    EXPECT_THROW(writer.Finish(), EFCreateError);
    EXPECT_TRUE(std::filesystem::exists(first)); // the others are still written
    std::filesystem::remove(first);
    // Must not throw: the error was already reported by the previous Finish.
    writer.Finish(); // nothing left to wait for
}

// ---- what presenters are told

class TRecordingPresenter : public TPresenter {
public:
    // Must be set before windows are reported, because calling an empty std::function throws.
    std::function<std::string(HWND)> Name;
    std::vector<std::string> Calls;

    void WindowShown(const TPresentedWindow& w) override { Calls.push_back("shown " + Name(w.Handle)); }
    void WindowHidden(HWND h) override { Calls.push_back("hidden " + Name(h)); }
    void WindowMoved(const TPresentedWindow& w) override {
        Calls.push_back("moved " + Name(w.Handle) + " " + std::to_string(w.Bounds.Left) + "," +
                        std::to_string(w.Bounds.Top));
    }
    void WindowResized(const TPresentedWindow& w) override {
        Calls.push_back("resized " + Name(w.Handle) + " " + std::to_string(w.Bounds.Width()) + "x" +
                        std::to_string(w.Bounds.Height()));
    }
    void TitleChanged(const TPresentedWindow& w) override {
        Calls.push_back("title " + Name(w.Handle) + " " + StringToUtf8(w.Title));
    }
    // With no windows left the entry is the bare word "restacked".
    void WindowsRestacked(const std::vector<HWND>& topFirst) override {
        std::string s = "restacked";
        for (HWND h : topFirst) s += " " + Name(h);
        Calls.push_back(s);
    }
    // Left out of Calls, so that painting caused by a step cannot disturb the exact lists the
    // tests compare.
    void SurfaceChanged(HWND, const TRect&) override {}
    void CursorChanged(HCURSOR c) override { Calls.push_back("cursor " + StringToUtf8(CursorName(c))); }
    // Null means the capture was released and is written as "-", without asking Name.
    void CaptureChanged(HWND h) override { Calls.push_back("capture " + (h ? Name(h) : std::string("-"))); }
    void Quit() override {}
};

// Installs a recorder as the presenter and absorbs the first report, so that each test starts from
// an empty list.
class PresentChangesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FRecorder.Name = [this](HWND h) { return NameOf(h); };
        SetPresenter(&FRecorder);
        PresentChanges(); // the cursor and capture as they start
        FRecorder.Calls.clear();
    }
    // What the next PresentChanges tells.
    std::vector<std::string> Present() {
        // Entries recorded while the step itself ran are dropped too, so the result holds only
        // what PresentChanges told.
        FRecorder.Calls.clear();
        PresentChanges();
        return FRecorder.Calls;
    }
    TRecordingPresenter FRecorder;
};

TEST_F(PresentChangesTest, TellsEachChangeOnce) {
    using V = std::vector<std::string>;
    // Captured by reference because the handles are assigned only when their steps run. The steps
    // depend on one another and must stay in order.
    HWND a = nullptr, b = nullptr;
    const struct {
        const char* Step;
        std::function<void()> Act;
        V Told;
    } steps[] = {
        {"show A", [&] { a = Make("A", WS_POPUP | WS_VISIBLE, Rect(10, 10, 110, 60)); }, {"shown A", "restacked A"}},
        {"nothing", [] {}, {}},
        {"move", [&] { SetWindowPos(a, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {"moved A 30,20"}},
        {"resize", [&] { SetWindowPos(a, nullptr, 0, 0, 250, 100, SWP_NOMOVE | SWP_NOZORDER); }, {"resized A 250x100"}},
        {"title", [&] { SetWindowText(a, u"Hello"); }, {"title A Hello"}},
        {"show B", [&] { b = Make("B", WS_POPUP | WS_VISIBLE, Rect(50, 50, 90, 90)); }, {"shown B", "restacked B A"}},
        {"raise A", [&] { BringWindowToTop(a); }, {"restacked A B"}},
        {"capture", [&] { SetCapture(b); }, {"capture B"}},
        {"release", [] { ReleaseCapture(); }, {"capture -"}},
        {"cursor", [] { SetCursor(LoadCursor(nullptr, IDC_IBEAM)); }, {"cursor IDC_IBEAM"}},
        {"hide A", [&] { ShowWindow(a, SW_HIDE); }, {"hidden A", "restacked B"}},
        {"destroy B", [&] { DestroyWindow(b); }, {"hidden B", "restacked"}},
        {"show A again", [&] { ShowWindow(a, SW_SHOWNA); }, {"shown A", "restacked A"}},
        {"give A a caption",
         [&] {
             // A new frame is told as hidden and then shown, not as a change in place. No restack
             // follows, since the order is the same as before.
             SetWindowLong(a, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE | WS_CAPTION));
             // Moves and resizes nothing; SWP_FRAMECHANGED makes the new style take effect on the
             // frame.
             SetWindowPos(a, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
         },
         {"hidden A", "shown A"}},
        {"minimise A", [&] { ShowWindow(a, SW_SHOWMINNOACTIVE); }, {"hidden A", "restacked"}},
    };
    for (const auto& s : steps) {
        s.Act();
        EXPECT_EQ(Present(), s.Told) << s.Step;
    }
}

TEST_F(PresentChangesTest, ANewPresenterIsToldEveryVisibleWindowBottomFirst) {
    Make("lower", WS_POPUP | WS_VISIBLE, Rect(0, 0, 50, 50));
    Make("upper", WS_POPUP | WS_VISIBLE, Rect(10, 10, 60, 60));
    Make("hidden", WS_POPUP, Rect(10, 10, 60, 60));
    // Tells the first recorder about the windows, so that whatever the next presenter hears is a
    // full retelling and not leftover changes.
    Present();

    // A local object, so it has to be replaced as the presenter before the test returns.
    TRecordingPresenter other;
    other.Name = FRecorder.Name;
    SetPresenter(&other);
    PresentChanges();
    // Further calls, such as the cursor, may follow, so only the first three are compared. The
    // assertion also keeps begin() + 3 within the vector.
    ASSERT_GE(other.Calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(other.Calls.begin(), other.Calls.begin() + 3),
              (std::vector<std::string>{"shown lower", "shown upper", "restacked upper lower"}));

    // Back to the headless presenter, which keeps its own record.
    SetPresenter(nullptr);
    PresentChanges();
    // The window made without WS_VISIBLE is not counted, and the front of the list is the topmost
    // window.
    ASSERT_EQ(HeadlessPresenter().GetShownWindows().size(), 2u);
    const TPresentedWindow* top = HeadlessPresenter().FindShown(HeadlessPresenter().GetShownWindows().front());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(NameOf(top->Handle), "upper");
    EXPECT_EQ(top->Bounds, Rect(10, 10, 60, 60));
}

// ---- paints reported as they finish

class DrawnAreasTest : public WindowTest {};

TEST_F(DrawnAreasTest, AReleasedContextReportsWhatItCouldDrawOnInTopLevelCoordinates) {
    const HWND form = Make("form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(100, 100, 400, 300));
    const HWND inside = Make("inside", WS_CHILD | WS_VISIBLE, Rect(10, 20, 60, 50), form);
    // Starts 5 pixels left of the parent's client area, so 20 of its 25 pixels of width can be
    // drawn on.
    const HWND across = Make("across", WS_CHILD | WS_VISIBLE, Rect(-5, 0, 20, 10), form);
    // Lets pending paints finish and then discards their areas, so that each case below finds only
    // its own.
    Pump();
    HeadlessPresenter().TakeDrawnAreas();

    TRect formRect, insideRect;
    GetWindowRect(form, formRect);
    TPoint origin{0, 0};
    ClientToScreen(form, origin);
    // Measured rather than assumed, so the expected areas hold whatever the thickness of the frame
    // and caption.
    const TPoint client{origin.X - formRect.Left, origin.Y - formRect.Top}; // client origin in the form's surface
    GetWindowRect(inside, insideRect);

    const struct {
        const char* What;
        std::function<void()> Act;
        HWND Window;
        TRect Area;
    } cases[] = {
        {"GetDC of a child",
         [&] { ReleaseDC(inside, GetDC(inside)); },
         form,
         Bounds(client.X + 10, client.Y + 20, 50, 30)},
        {"a paint of part of a child",
         [&] {
             // In the child's client coordinates: with the child at (10,20), the corner (5,5)
             // becomes (15,25) from the form's client origin.
             const TRect part = Rect(5, 5, 15, 15);
             InvalidateRect(inside, &part, FALSE);
             // Paints at once instead of waiting for the message loop, so the area is recorded
             // before the case is checked.
             UpdateWindow(inside);
         },
         form,
         Bounds(client.X + 15, client.Y + 25, 10, 10)},
        {"a child partly outside its parent's client area",
         [&] { ReleaseDC(across, GetDC(across)); },
         form,
         Bounds(client.X, client.Y, 20, 10)},
    };
    for (const auto& c : cases) {
        c.Act();
        // Taking the areas also empties the record, so exactly one entry per case means one report
        // per released context or paint, named by the top-level form and not the child.
        const auto drawn = HeadlessPresenter().TakeDrawnAreas();
        ASSERT_EQ(drawn.size(), 1u) << c.What;
        EXPECT_EQ(drawn[0].first, c.Window) << c.What;
        EXPECT_EQ(drawn[0].second, c.Area) << c.What;
    }
    // Confirms the measured client origin independently, through the child's own place on the
    // screen.
    EXPECT_EQ(insideRect.Left - formRect.Left, client.X + 10);
}

TEST(FrameKindTest, CaptionedWindowsAreFramedToolAndTopmostPopupsArePopups) {
    // WS_CAPTION includes the WS_BORDER bit, so a border alone must not count as a caption. The
    // tool window style makes a popup only together with WS_POPUP: the last case has it without
    // and stays frameless.
    const struct {
        DWORD Style, ExStyle;
        TFrameKind Kind;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, fkFramed},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, fkFramed},
        {WS_POPUP | WS_BORDER, WS_EX_TOOLWINDOW, fkPopup},
        {WS_POPUP, WS_EX_TOPMOST, fkPopup},
        {WS_POPUP | WS_BORDER, 0, fkFrameless},
        {WS_OVERLAPPED, 0, fkFrameless},
        {WS_BORDER, WS_EX_TOOLWINDOW, fkFrameless},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameKindOf(c.Style, c.ExStyle), c.Kind) << std::hex << c.Style << " " << c.ExStyle;
}

} // namespace
} // namespace velmora::test
