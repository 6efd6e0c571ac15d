/*
 * Exercises the rich edit's text converters, first how the registered ones are listed and then how
 * documents pass through them. The listing tests write registry keys and check the parallel lists
 * that TkxRtfConverterList builds from them. The conversion tests register a sample library under
 * the class Text, import or export files in a temporary folder, and compare the text, the raised
 * error and the messages shown. The sample library counts its calls in a trace, and the fixture
 * keeps the library loaded so that these counts outlast a conversion. Registering has to come
 * first, because Import and Export find the library by its class.
 */
#include "richedit/kxrtfconverter.h"

#include "platform/classes/registry.h"
#include "platform/controls/forms.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/modules.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/services.h"
#include "richedit/kxriched.h"
#include "tests/support/controlstest.h"
#include "tests/support/tempfiles.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Register appends Import or Export and the class name directly to this, so the closing backslash
// is needed.
constexpr Char Root[] = u"\\Software\\Microsoft\\Shared Tools\\Text Converters\\";

// What the sample converter tells a test of the calls it answered.
struct TTextConvTrace {
    std::int32_t Inits;
    std::int32_t Uninits;
    std::int32_t Pieces;
    // Has room for 64 percentages, while Pieces may count beyond that. A reader has to limit the
    // index by both.
    std::int32_t Percents[64];
    std::int32_t Reads;
};

String Path(const char* Built) {
    return Utf8ToString(Built);
}

// Registers a converter; a null value is left out.
void Register(Boolean Import, const String& Class, const Char* Name, const Char* LibPath,
              const Char* Extensions = u"txt") {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Makes the key if it is missing and reuses it otherwise, so registering a class again
    // overwrites its values. A failed ASSERT leaves this helper, not the calling test.
    ASSERT_TRUE(reg.OpenKey(String(Root) + (Import ? u"Import\\" : u"Export\\") + Class, true));
    // Null and empty differ here: null leaves the value out, while an empty string writes an empty
    // value. The listing test uses both, a converter without a Path and one with empty Extensions.
    if (Name) reg.WriteString(u"Name", Name);
    if (LibPath) reg.WriteString(u"Path", LibPath);
    if (Extensions) reg.WriteString(u"Extensions", Extensions);
}

std::vector<String> Items(TStrings* S) {
    std::vector<String> out;
    for (Integer i = 0; i < S->GetCount(); ++i)
        out.push_back(S->Get(i));
    return out;
}

void WriteBytes(const std::string& File, const std::string& Bytes) {
    // Binary mode keeps line ends and byte order marks exactly as given. The temporary stream
    // closes with the statement, so the file is complete when a converter opens it.
    std::ofstream(File, std::ios::binary) << Bytes;
}

std::string ReadBytes(const std::string& File) {
    // A file that cannot be opened reads as an empty string, which a comparison with expected
    // bytes then reports.
    std::ifstream in(File, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- listing

class KxRtfConverterListTest : public test::ControlsTest {};

TEST_F(KxRtfConverterListTest, AnEmptyRegistryOffersOnlyTheBuiltInHtmlEntry) {
    for (Boolean import : {true, false}) {
        TkxRtfConverterList list(import);
        EXPECT_EQ(Items(list.Description.get()), std::vector<String>{u"HTML Document"});
        EXPECT_EQ(Items(list.RawDescription.get()), std::vector<String>{u"HTML Document"});
        EXPECT_EQ(Items(list.formatClass.get()), std::vector<String>{u"html"});
        // The built-in entry brings a fixed library path of its own, since no registry key exists
        // to supply one.
        EXPECT_EQ(Items(list.libpath.get()), std::vector<String>{u"c:\\windows\\system32\\html.iec"});
        EXPECT_EQ(Items(list.Filters.get()), std::vector<String>{u"*.html;*.htm;*.htx"});
        EXPECT_EQ(list.FilterList, u"HTML Document (*.html;*.htm;*.htx)|*.html;*.htm;*.htx");
    }
    // Listing only reads: no key is made on the way.
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Testing the topmost key is enough: a key made anywhere below would have brought this one
    // into being.
    EXPECT_FALSE(reg.KeyExists(u"\\Software"));
}

TEST_F(KxRtfConverterListTest, ListsTheRegisteredConvertersSortedWithTheirFilters) {
    // The entries differ by rule. NoPath and NoName lack a value the list requires and are left
    // out, the two named Text test equal names, and the one under Export must not appear among the
    // imports.
    Register(true, u"MSWord8", u"Word Document", u"/opt/conv/word.so", u"doc dot");
    Register(true, u"Rtf", u"Rich Text", u"/opt/conv/rtf.so", u"rtf");
    Register(true, u"NoPath", u"Nameless path", nullptr);
    Register(true, u"NoName", nullptr, u"/opt/conv/none.so");
    Register(true, u"TextA", u"Text", u"/opt/conv/a.so", u"doc  rtf");
    Register(true, u"TextB", u"Text", u"/opt/conv/b.so", u"");
    // Code page 1252 has the accented e and the euro sign but no omega. The name is therefore
    // expected back with a question mark in the omega's place.
    Register(true, u"Euro", u"Caf\u00E9 \u20AC \u03A9", u"/opt/conv/euro.so", u"eur");
    Register(false, u"Export Only", u"Writer", u"/opt/conv/w.so", u"w");

    TkxRtfConverterList list(true);
    // Both converters named Text are listed next to each other, and every
    // list stays aligned with Description.
    EXPECT_EQ(Items(list.Description.get()), (std::vector<String>{u"Caf\u00E9 \u20AC ?", u"HTML Document",
                                                                   u"Rich Text", u"Text", u"Text", u"Word Document"}));
    std::vector<String> classes = Items(list.formatClass.get());
    ASSERT_EQ(classes.size(), 6u);
    EXPECT_EQ(classes[0], u"Euro");
    EXPECT_EQ(classes[1], u"html");
    EXPECT_EQ(classes[2], u"Rtf");
    EXPECT_EQ(classes[5], u"MSWord8");
    // Sorting does not settle which of the two equal names comes first. Either order is accepted,
    // but the path and filter in a row must belong to the class in that row.
    for (Integer i = 3; i <= 4; ++i) {
        const Boolean a = classes[i] == u"TextA";
        EXPECT_TRUE(a || classes[i] == u"TextB") << StringToUtf8(classes[i]);
        EXPECT_EQ(list.libpath->Get(i), a ? u"/opt/conv/a.so" : u"/opt/conv/b.so");
        // Two spaces end the extensions; none gives an empty filter.
        EXPECT_EQ(list.Filters->Get(i), a ? u"*.doc" : u"");
    }
    EXPECT_EQ(list.Filters->Get(5), u"*.doc;*.dot");
    EXPECT_EQ(list.libpath->Get(5), u"/opt/conv/word.so");
    EXPECT_EQ(list.RawDescription->Get(0), u"Caf\u00E9 \u20AC ?");
    // The start is compared rather than the whole string, because the two Text rows further on may
    // stand in either order. Both sides are cut to 60 characters.
    EXPECT_EQ(list.FilterList.substr(0, 60),
              String(u"Caf\u00E9 \u20AC ? (*.eur)|*.eur|HTML Document (*.html;*.htm;*.htx)|*.html;").substr(0, 60));
    EXPECT_NE(list.FilterList.find(u"|Rich Text (*.rtf)|*.rtf|"), String::npos);
    EXPECT_NE(list.FilterList.find(u"|Word Document (*.doc;*.dot)|*.doc;*.dot"), String::npos);

    TkxRtfConverterList exports(false);
    EXPECT_EQ(Items(exports.Description.get()), (std::vector<String>{u"HTML Document", u"Writer"}));
    EXPECT_EQ(exports.FilterList, u"HTML Document (*.html;*.htm;*.htx)|*.html;*.htm;*.htx|Writer (*.w)|*.w");
}

TEST_F(KxRtfConverterListTest, ARegisteredHtmlClassOfAnyCaseReplacesTheBuiltInOne) {
    // The class differs from the built-in html in case alone and still takes its place; otherwise
    // two rows would be listed.
    Register(true, u"HTML", u"Web Page", u"/opt/conv/web.so", u"html");
    TkxRtfConverterList list(true);
    EXPECT_EQ(Items(list.Description.get()), std::vector<String>{u"Web Page"});

    // Another root and path add to the lists, named after the application;
    // the HTML class already listed keeps the built-in entry out.
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Sample\\Converters\\Import\\Plain", true));
    reg.WriteString(u"Name", u"Plain");
    reg.WriteString(u"Path", u"/opt/conv/plain.so");
    // The constructor has already filled the lists from the shared key, and this call adds to
    // them. The suffix goes into Description but not RawDescription, and the new row lands ahead
    // of Web Page in the other lists too, keeping them aligned.
    list.GetConverterList(HKEY_CURRENT_USER, u"\\Software\\Sample\\Converters\\", u"Sample", true);
    EXPECT_EQ(Items(list.Description.get()), (std::vector<String>{u"Plain - Sample", u"Web Page"}));
    EXPECT_EQ(Items(list.RawDescription.get()), (std::vector<String>{u"Plain", u"Web Page"}));
    EXPECT_EQ(Items(list.formatClass.get()), (std::vector<String>{u"Plain", u"HTML"}));
}

// ---- converting

class KxRtfConverterTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        edit = new TkxCustomRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 400, 300);
        // Held for the test, so the converter's trace outlives each conversion.
        module = LoadLibrary(Path(VELMORA_TEXTCONV));
        // Without the library no conversion test means anything; a fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_NE(module, nullptr) << StringToUtf8(GetModuleError());
        trace = Trace(module);
    }
    void TearDown() override {
        // The form goes first and takes the edit with it. The library goes afterwards, and from
        // then on trace must not be read, since it points into the library's memory.
        form.reset();
        FreeLibrary(module);
        test::ControlsTest::TearDown();
    }
    static const TTextConvTrace* Trace(HMODULE Module) {
        // GetProcAddress gives an untyped address, so the cast must match the exported function's
        // real signature. A library without that export yields null, not a call through a null
        // pointer.
        auto get = reinterpret_cast<const TTextConvTrace* (*)()>(GetProcAddress(Module, u"TextConvGetTrace"));
        return get ? get() : nullptr;
    }
    void RegisterText(const char* Library = VELMORA_TEXTCONV) {
        // Import and export are separate registry branches, so the class is entered in both.
        Register(true, u"Text", u"Plain Text", Path(Library).c_str());
        Register(false, u"Text", u"Plain Text", Path(Library).c_str());
    }
    // The lines, each ended by CR LF.
    String Text() {
        // The line list holds no line ends, so they are put back here. A text set as "kept"
        // therefore reads as "kept" plus CR LF, whether or not the source ended with a line break.
        String out;
        for (const String& line : Items(edit->GetLines()))
            out += line + u"\r\n";
        return out;
    }
    // The EkxRTFError an operation raises: "code: message".
    template <class F>
    static std::string ConverterError(F Operation) {
        // Catches the converter's own exception type alone; any other exception goes through and
        // fails the test.
        try {
            Operation();
        } catch (const EkxRTFError& e) {
            return std::to_string(e.FErrorCode) + ": " + StringToUtf8(e.Message());
        }
        return "no error";
    }
    std::vector<String> Messages() {
        std::vector<String> out;
        for (const TDialogRequest& r : ScriptedDialogs().Asked())
            out.push_back(r.Text);
        return out;
    }

    test::TTempFolder folder{"kxrtfconv"};
    std::unique_ptr<TForm> form;
    TkxCustomRichEdit* edit = nullptr;
    HMODULE module = nullptr;
    const TTextConvTrace* trace = nullptr;
};

TEST_F(KxRtfConverterTest, ImportsPlainTextInTheEncodingItIsIn) {
    RegisterText();
    ASSERT_NE(trace, nullptr);
    // Chosen to strain the way through RTF: braces and a backslash that need escaping, a tab,
    // characters outside code page 1252, and an emoji that takes two UTF-16 units.
    const String expected = u"Gr\u00FC\u00DFe {\\} \u20AC5\r\nZeile 2 \u2014 \u03A9 \U0001F600\r\n\tEnde\r\n";
    const std::string utf8 = StringToUtf8(expected);
    TBytes utf16 = TEncoding::Unicode()->GetBytes(expected);
    TBytes utf16be = TEncoding::BigEndianUnicode()->GetBytes(expected);
    // The last row is not valid UTF-8 and has no mark, so it must be read as code page 1252, where
    // byte 80 is the euro sign. Its literal is split before the e, which as a hex digit would
    // otherwise join the escape. Its bare line feeds must still separate lines.
    struct Case {
        const char* what;
        std::string bytes;
        String text;
    } cases[] = {
        {"UTF-8", utf8, expected},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, expected},
        {"UTF-16 LE", "\xFF\xFE" + std::string(utf16.begin(), utf16.end()), expected},
        {"UTF-16 BE", "\xFE\xFF" + std::string(utf16be.begin(), utf16be.end()), expected},
        {"code page 1252", "Gr\xFC\xDF" "e \x80\nline feed only\n", u"Gr\u00FC\u00DFe \u20AC\r\nline feed only\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = folder.File("in.txt");
        WriteBytes(file, c.bytes);
        // Earlier text shows whether an import replaces the document or adds to it.
        edit->GetLines()->SetText(u"before");
        edit->Import(u"Text", Utf8ToString(file));
        EXPECT_EQ(Text(), c.text);
    }
    // One start and one finish for each import: a conversion loads the converter, uses it and lets
    // it go again.
    EXPECT_EQ(trace->Inits, Integer(std::size(cases)));
    EXPECT_EQ(trace->Uninits, Integer(std::size(cases)));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(KxRtfConverterTest, ExportsTheTextAsUtf8AndReadsItBack) {
    RegisterText();
    const String text = u"First \u00E9\u20AC\u03A9\r\nSecond {braces} \\ back\r\n";
    edit->GetLines()->SetText(text);
    const std::string file = folder.File("out.txt");
    edit->Export(u"Text", Utf8ToString(file));
    // The exported file starts with the UTF-8 mark, which the edit's text does not contain, so it
    // is added to the expected bytes here.
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" + StringToUtf8(text));

    // Changes the text so that the import has to bring the old one back by itself.
    edit->GetLines()->SetText(u"something else");
    edit->Import(u"Text", Utf8ToString(file));
    EXPECT_EQ(Text(), text);
}

TEST_F(KxRtfConverterTest, LargeDocumentsCrossInPiecesOfOneBuffer) {
    RegisterText();
    String text;
    for (Integer i = 0; i < 3000; ++i)
        text += u"Line " + IntToStr(i) + u" \u00E4\u00F6\u00FC \u20AC\r\n";
    const std::string file = folder.File("big.txt");
    WriteBytes(file, StringToUtf8(text));
    edit->Import(u"Text", Utf8ToString(file));
    EXPECT_EQ(Text(), text);
    // More than three buffers of RTF, the percentages rising to 100.
    ASSERT_GT(trace->Pieces, 3);
    // Starts at 1 because each percentage is compared with the one before it. The second bound
    // keeps the index inside the array when there are more than 64 pieces.
    for (Integer i = 1; i < trace->Pieces && i < 64; ++i)
        EXPECT_GT(trace->Percents[i], trace->Percents[i - 1]);
    // Looks at the last percentage recorded: with 5 pieces that is index 4, and the minimum keeps
    // the index from passing 63.
    EXPECT_EQ(trace->Percents[std::min(trace->Pieces, 64) - 1], 100);

    const std::string out = folder.File("big-out.txt");
    edit->Export(u"Text", Utf8ToString(out));
    EXPECT_GT(trace->Reads, 3); // the last read answers the end
    EXPECT_EQ(ReadBytes(out), "\xEF\xBB\xBF" + StringToUtf8(text));
}

TEST_F(KxRtfConverterTest, AFormatClassIsMatchedWithItsCase) {
    RegisterText();
    const std::string file = folder.File("in.txt");
    WriteBytes(file, "new text");
    edit->GetLines()->SetText(u"kept");
    // A class that matches nothing is passed over quietly: no exception, no start of the
    // converter, no change to the text and, on export, no file.
    edit->Import(u"text", Utf8ToString(file));
    edit->Import(u"Unknown", Utf8ToString(file));
    edit->Export(u"TEXT", Utf8ToString(folder.File("none.txt")));
    EXPECT_EQ(Text(), u"kept\r\n");
    EXPECT_EQ(trace->Inits, 0);
    EXPECT_FALSE(FileExists(Utf8ToString(folder.File("none.txt"))));
}

TEST_F(KxRtfConverterTest, AConverterThatCannotBeLoadedRaisesTheConverterErrorAndLeavesTheText) {
    const std::string file = folder.File("in.txt");
    WriteBytes(file, "new text");
    // The two counts are for a single conversion. Each case runs an import and an export against
    // the same library, so the trace is expected to show twice these numbers.
    struct Case {
        const char* what;
        String library;
        const char* message;
        Integer inits;
        Integer uninits;
    } cases[] = {
        {"missing library", u"/nonexistent/velmora/conv.so", "Unable to load library /nonexistent/velmora/conv.so",
         0, 0},
        // A relative path is never searched for, even where a library of
        // that name would be found.
        {"relative path", u"velmoratextconv.so", "Unable to load library velmoratextconv.so", 0, 0},
        // Never initialised, but unloaded as any loaded library is.
        {"missing entry point", Path(VELMORA_TEXTCONV_NOIMPORT),
         "Unable to initialize library (required entry points missing)", 0, 1},
        {"failing initialisation", Path(VELMORA_TEXTCONV_FAILINIT),
         "Unable to initialize library (initialization failed)", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs().Clear();
        // Overwrites the library path left by the previous case, so one class name serves for
        // every case.
        Register(true, u"Text", u"Plain Text", c.library.c_str());
        Register(false, u"Text", u"Plain Text", c.library.c_str());
        // The variant's own trace, held loaded across the conversion.
        HMODULE variant = c.library.front() == u'/' ? LoadLibrary(c.library) : nullptr;
        const TTextConvTrace* t = variant ? Trace(variant) : nullptr;

        edit->GetLines()->SetText(u"kept");
        // The failure is reported in two ways: a message gives the precise reason, while the
        // exception carries the general code -14. One message per operation makes the two equal
        // texts expected below.
        EXPECT_EQ(ConverterError([&] { edit->Import(u"Text", Utf8ToString(file)); }),
                  "-14: Wrong file type for this converter");
        EXPECT_EQ(ConverterError([&] { edit->Export(u"Text", Utf8ToString(folder.File("out.txt"))); }),
                  "-14: Wrong file type for this converter");
        EXPECT_EQ(Text(), u"kept\r\n");
        EXPECT_EQ(Messages(), (std::vector<String>{Utf8ToString(c.message), Utf8ToString(c.message)}));
        if (t) {
            EXPECT_EQ(t->Inits, 2 * c.inits);
            EXPECT_EQ(t->Uninits, 2 * c.uninits);
        }
        FreeLibrary(variant);
    }
    // The variants keep traces of their own. A count here would mean that the ordinary library had
    // been used in place of the registered one.
    EXPECT_EQ(trace->Inits, 0);
}

TEST_F(KxRtfConverterTest, AFailedConversionRaisesItsMessageAndLeavesTheText) {
    RegisterText();
    const std::string broken = folder.File("broken.txt");
    // The length is spelled out because a plain C string would end at the embedded NUL. The
    // characters come to 23, and 24 also takes in the literal's closing zero.
    WriteBytes(broken, std::string("first part\r\nsecond\0part", 24));
    const std::string missing = folder.File("missing.txt");
    const std::string noFolder = folder.File("no/such/folder/out.txt");
    // The operations are stored as functions so that each runs inside ConverterError, after the
    // text has been reset.
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* error;
    } cases[] = {
        // Stopped after delivering part of the document: the converter's own text.
        {"invalid data midway", [&] { edit->Import(u"Text", Utf8ToString(broken)); },
         "-5: The file holds a NUL character: it is not plain text"},
        // A converter that has no text of its own for a code gives the fixed one.
        {"missing input", [&] { edit->Import(u"Text", Utf8ToString(missing)); }, "-1: Could not open input file"},
        {"output cannot be made", [&] { edit->Export(u"Text", Utf8ToString(noFolder)); },
         "-12: Could not open output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit->GetLines()->SetText(u"kept");
        EXPECT_EQ(ConverterError(c.run), c.error);
        // In the first case part of the document had already been delivered when the converter
        // gave up. The edit must still show the old text, so a partial import may not reach it.
        EXPECT_EQ(Text(), u"kept\r\n");
    }
    // The broken file was imported earlier in this test, so a 0 also shows that the count begins
    // anew with an import.
    EXPECT_EQ(trace->Pieces, 0); // the missing file delivered nothing
    EXPECT_TRUE(Messages().empty());
}

TEST_F(KxRtfConverterTest, AnAllocationThatFailsIsOutOfMemory) {
    RegisterText();
    const std::string file = folder.File("in.txt");
    WriteBytes(file, "new text");
    // The number picks which allocation fails. An import makes at least four, so all four rounds
    // fail; an export gets by with three, so asking for the fourth to fail leaves it successful.
    for (Integer failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        edit->GetLines()->SetText(u"kept");
        SetGlobalAllocFaults(failing);
        EXPECT_EQ(ConverterError([&] { edit->Import(u"Text", Utf8ToString(file)); }), "-8: Out of memory");
        // Set again because the import before it has used up the count.
        SetGlobalAllocFaults(failing);
        EXPECT_EQ(ConverterError([&] { edit->Export(u"Text", Utf8ToString(folder.File("out.txt"))); }),
                  failing <= 3 ? "-8: Out of memory" : "no error");
        // Switches the faults off before the text is read, and keeps them from reaching later
        // tests.
        SetGlobalAllocFaults(0);
        EXPECT_EQ(Text(), u"kept\r\n");
    }
}

TEST_F(KxRtfConverterTest, TheConverterObjectChecksFormatsAndNamesCodes) {
    const std::string text = folder.File("text.txt");
    WriteBytes(text, "plain");
    const std::string binary = folder.File("binary.bin");
    WriteBytes(binary, std::string("a\0b", 3));
    {
        // Lives in a block of its own so that its destructor has run before Uninits is checked.
        // The explicit unload and the destructor together must finish the converter once.
        TkxRTFConverter converter(edit->GetHandle(), Path(VELMORA_TEXTCONV));
        EXPECT_NE(converter.FLibrary, nullptr);
        EXPECT_NE(converter.CchFetchLpszError, nullptr);
        // The sample library does not export this entry point, and the converter loads all the
        // same: it is optional, unlike those whose absence makes loading fail.
        EXPECT_EQ(converter.RegisterApp, nullptr);
        EXPECT_TRUE(converter.IsKnownFormat(Utf8ToString(text)));
        EXPECT_FALSE(converter.IsKnownFormat(Utf8ToString(binary)));
        EXPECT_FALSE(converter.IsKnownFormat(Utf8ToString(folder.File("missing"))));
        // The converter's own text wins for -5, where the fixed table below says something else.
        // For -13 the wording is that of the table.
        EXPECT_EQ(converter.GetErrorMessage(-5), u"The file holds a NUL character: it is not plain text");
        EXPECT_EQ(converter.GetErrorMessage(-13), u"Conversion cancelled by user");
        converter.UnloadLibrary();
        // Unloading clears the handle and the entry points, so the format check afterwards answers
        // false instead of calling into a library that was let go.
        EXPECT_EQ(converter.FLibrary, nullptr);
        EXPECT_EQ(converter.ForeignToRtf32, nullptr);
        EXPECT_FALSE(converter.IsKnownFormat(Utf8ToString(text)));
    }
    EXPECT_EQ(trace->Uninits, 1); // once: unloading twice calls nothing

    // Without the converter's texts, the fixed table.
    TkxRTFConverter none(edit->GetHandle(), u"/nonexistent/conv.so");
    // The last two codes, -3 and 7, have no entry of their own and fall back to the general text.
    struct Case {
        FCE code;
        const Char* text;
    } cases[] = {
        {-1, u"Could not open input file"},   {-2, u"Error during read"},
        {-4, u"Error during write"},          {-5, u"Invalid data in conversion file"},
        {-8, u"Out of memory"},               {-12, u"Could not open output file"},
        {-13, u"Conversion cancelled by user"}, {-14, u"Wrong file type for this converter"},
        {-3, u"Error importing or exporting"}, {7, u"Error importing or exporting"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(none.GetErrorMessage(c.code), c.text) << c.code;
    // At this level the failure is a returned code, not an exception; it is the same -14 that
    // Import and Export raise as EkxRTFError.
    EXPECT_EQ(none.ForeignToRTF(edit, Utf8ToString(text), String()), -14);
    EXPECT_EQ(none.RTFToForeign(edit, Utf8ToString(text), String()), -14);
}

} // namespace
} // namespace velmora
