/*
 * Checks how TkxExportOptions writes a grid's records as delimited or fixed-width text, HTML, SYLK
 * and SpreadsheetML, to a file, a stream or the clipboard. The fixture builds a form, a data
 * source, a grid and the options object anew for each test; a test then binds records, sets type,
 * encoding and options, exports, and examines the bytes. TExportGrid answers the exporter's hooks
 * from members that the tests fill in, which also lets a test act in the middle of the walk over
 * the records. Whole outputs are compared through ExpectGolden, the rest by searching for short
 * fragments. An open data set has to be bound before an export, because Save raises without one.
 */
#include "dbgrid/kxexport.h"

#include "buttons/kxradiogroup.h"
#include "edits/kxdbcomb.h"
#include "foundation/kxpaintoptions.h"
#include "grid/kxdbigrd.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/paintbox.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/queue.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/publishedstreaming.h"
#include "tests/support/tempfiles.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace velmora {
namespace {

// The grid as the published grid will fill the engine's export hooks: a
// selection of bookmarks, fields it refuses and a format hook.
class TExportGrid : public TkxCustomDBGrid {
public:
    using TkxCustomDBGrid::TkxCustomDBGrid;
    Integer GetSelectedBookmarkCount() override { return Integer(Selection.size()); }
    // An index outside the selection throws std::out_of_range from at() instead of reading past
    // the vector.
    TBookmark GetSelectedBookmark(Integer Index) override { return Selection.at(size_t(Index)); }
    // Accept is changed only to refuse; for other fields the value the caller passed in stands.
    // Refused holds field names in UTF-8, not display labels.
    void DoExportField(TkxCustomDBGrid*, TField* Field, Boolean& Accept) override {
        if (Refused.count(StringToUtf8(Field->GetFieldName()))) Accept = false;
    }
    // Forwards to OnFormat if a test has set one. Since it is called while records are being
    // exported, tests also use it to throw or to post messages at a chosen record.
    void DoExportFormat(TkxCustomDBGrid*, TField* Field, String& Format) override {
        if (OnFormat) OnFormat(Field, Format);
    }
    // The published grid shows the display texts of its in-cell controls.
    String GetFieldValue(Integer DataCol) override {
        // The inherited text is fetched first and handed to ShownText, so a test can map a stored
        // value to its display text; without a ShownText the inherited text is returned unchanged.
        const String text = TkxCustomDBGrid::GetFieldValue(DataCol);
        return ShownText ? ShownText(GetColField(DataCol), text) : text;
    }
    std::function<String(TField*, const String&)> ShownText;
    std::vector<TBookmark> Selection;
    std::set<std::string> Refused;
    std::function<void(TField*, String&)> OnFormat;
};

// Binary mode keeps each \r\n as it was written. A file that cannot be opened gives an empty
// string, so a missing golden file shows up as a difference and not as an error of its own.
std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes on return, so a ReadFile that follows sees all
// the bytes.
void WriteFile(const std::string& Path, const std::string& Bytes) {
    std::ofstream out(Path, std::ios::binary);
    out << Bytes;
}

// The expected bytes live in golden/ beside this file; VELMORA_UPDATE_GOLDEN=1
// writes them from the output instead (to be read before committing).
void ExpectGolden(const std::string& Name, const std::string& Bytes) {
    const char* data = std::getenv("VELMORA_TEST_DATA");
    // A failed ASSERT leaves only this function, which must therefore return void; the calling
    // test goes on with its next golden file.
    ASSERT_NE(data, nullptr);
    const std::string path = std::string(data) + "/golden/" + Name;
    // The mere presence of the variable counts, so a value of 0 updates the files too. The file is
    // written before the comparison below reads it back, so an updating run compares the output
    // with itself.
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) WriteFile(path, Bytes);
    EXPECT_EQ(Bytes, ReadFile(path)) << "golden file " << Name;
}

// Fixture for the tests in this file. Source, Grid and Data are plain pointers to objects created
// with Form as their owner, so tests do not delete them and must not use them once Form is gone.
// Export is bound to Grid and has to be released before it.
class KxExportTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 700, 400)));
        Form->SetName(u"CustomerForm");
        Source = new TDataSource(Form.get());
        Grid = new TExportGrid(Form.get());
        Grid->SetName(u"Grid");
        Grid->SetBounds(10, 10, 600, 200);
        Grid->SetParent(Form.get());
        // Needs the finished Grid, which becomes the options object's Owner and the source of the
        // exported records.
        Export = std::make_unique<TkxExportOptions>(Grid);
        Folder = std::make_unique<test::TTempFolder>("kxexport");
    }
    void TearDown() override {
        // Export goes first because it refers to Grid, which goes away with Form; the base class
        // is torn down last, the reverse of SetUp.
        Export.reset();
        Form.reset();
        ControlsTest::TearDown();
    }
    // Three customers, with texts that must not become markup, a semicolon,
    // a quote, a link, a check box column and a record with no values.
    void BindCustomers() {
        // The first list defines the seven fields, each later list is one record. Many expected
        // numbers rest on this shape: seven columns, or eight with the record number, and four
        // rows when a title row is counted. Adding a field or a record means revising those
        // numbers and the golden files.
        Data = test::BuildDataSet(Form.get(),
                                  {{u"ID:Integer", u"Name:String(16)", u"Price:Float", u"Born:Date",
                                    u"Note:String(20)", u"Site:String(40)", u"Paid:Integer"},
                                   {u"1", u"Ann", u"12.5", u"2024-01-05", u"say \"hi\" <b>",
                                    u"Home#http://a.example/?x=1&y=2", u"1"},
                                   {u"2", u"Bob & Co", u"3", u"1999-12-31", u"a;b", u"bob@example.com", u"0"},
                                   {u"3", u"Zo\u00eb", u"null", u"", u"", u"", u"null"}});
        // The label starts with another letter than the field name, so the \"ID,F\" expected in
        // the encoding test shows that titles come from labels and not from names.
        Data->FieldByName(u"Name")->SetDisplayLabel(u"Full~Name");
        Data->FieldByName(u"Note")->SetDisplayWidth(12);
        // The entry starts with the field name, and its last two parts are the values that Paid
        // holds in the first two records; the third record has null there.
        Grid->GetControlType()->Add(u"Paid;CheckBox;1;0");
        Grid->GetControlType()->Add(u"Site;URL-Link");
        Source->SetDataSet(Data);
        Grid->SetDataSource(Source);
        Pump();
    }
    String FilePath(const std::string& Name) const { return Utf8ToString(Folder->File(Name)); }
    // Saves to a file of the folder and answers its bytes.
    std::string SaveToFile(const std::string& Name = "out.txt") {
        // Calls with the same name replace the file, so a test that saves twice has to look at the
        // first result before the second save or keep its returned copy. An exception from Save
        // passes through to the test.
        Export->SetFileName(FilePath(Name));
        Export->Save();
        return ReadFile(Folder->File(Name));
    }
    // Copies the clipboard's memory block for a format, or answers an empty string if the format
    // is absent. The length is that of the whole block, so a terminating zero is part of the
    // result and callers have to allow for it.
    std::string ClipboardBlock(UINT Format) {
        Clipboard()->Open();
        THandle h = Clipboard()->GetAsHandle(Word(Format));
        std::string bytes;
        // The bytes are copied while the clipboard is open, since the handle belongs to the
        // clipboard and is not to be used or freed after Close.
        if (h) bytes.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
        if (h) GlobalUnlock(h);
        Clipboard()->Close();
        return bytes;
    }

    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TExportGrid* Grid = nullptr;
    // Stays null until BindCustomers or the test itself builds a data set.
    TClientDataSet* Data = nullptr;
    std::unique_ptr<TkxExportOptions> Export;
    std::unique_ptr<test::TTempFolder> Folder;
};

// ---- the options object

TEST_F(KxExportTest, StartsWithItsDefaultsAndNamesAFileAfterTheProgram) {
    EXPECT_EQ(Export->GetDelimiter(), u",");
    EXPECT_EQ(Export->GetExportType(), kxgetTxt);
    EXPECT_EQ(Export->GetOptions(), (TkxExportSaveOptions{esoShowHeader, esoShowTitle, esoDblQuoteFields,
                                                          esoShowAlternating}));
    EXPECT_EQ(Export->GetHTMLBorderWidth(), 1);
    EXPECT_EQ(Export->GetOutputWidthinTwips(), 0);
    EXPECT_EQ(Export->GetEncoding(), kxetUnicode);
    EXPECT_FALSE(Export->GetUseA1SYLKReference());
    EXPECT_EQ(Export->Owner, Grid);
    // The default comma is not stored in a form's text; a changed delimiter is.
    EXPECT_FALSE(Export->IsDelimiterStored());
    Export->SetDelimiter(u";");
    EXPECT_TRUE(Export->IsDelimiterStored());

    // The program's name (up to a dot, if it has one) plus ".txt".
    const String name = Export->GetFileName();
    EXPECT_EQ(name.substr(name.size() - 4), u".txt");
    EXPECT_GT(name.size(), 4u);
    // The default is a bare file name with no folder in front of it.
    EXPECT_EQ(name.find(u'/'), String::npos);
    Export->SetFileName(u"x.csv");
    EXPECT_EQ(Export->GetFileName(), u"x.csv");
}

// Runs a table of cases. With quoting on, say \"hi\" grows from 8 to 12 characters: two inner
// quotes doubled and two added around it. An empty value stays empty between delimiters but
// becomes a pair of quotes when the delimiter is empty, and with quoting off the text passes
// unchanged, inner quotes included.
TEST_F(KxExportTest, AddQuotesDoublesInnerQuotesAndLeavesEmptyDelimitedValuesEmpty) {
    const struct {
        const char16_t* Delimiter;
        Boolean Quote;
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {
        {u",", true, u"Ann", u"\"Ann\""},
        {u",", true, u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u",", true, u"", u""},
        {u"", true, u"", u"\"\""},
        {u",", false, u"a\"b", u"a\"b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.In));
        Export->SetDelimiter(c.Delimiter);
        Export->SetOptions(c.Quote ? TkxExportSaveOptions{esoDblQuoteFields} : TkxExportSaveOptions{});
        EXPECT_EQ(Export->AddQuotes(c.In), c.Out);
    }
}

// Published as the grid's ExportOptions: each member survives a form's text.
class TExportHost : public TComponent {
    VELMORA_CLASS_PUBLISHED(TExportHost, TComponent)
public:
    // The options object gets the host as its owner here, whereas the fixture gives it a grid; the
    // unique_ptr is what deletes it.
    explicit TExportHost(TComponent* AOwner = nullptr)
        : TComponent(AOwner), FExport(std::make_unique<TkxExportOptions>(this)) {}
    TkxExportOptions* GetExportOptions() const { return FExport.get(); }
    // Hands the contents to the host's own object and keeps that object, so Value remains the
    // caller's to delete.
    void SetExportOptions(TkxExportOptions* Value) { FExport->Assign(Value); }

private:
    std::unique_ptr<TkxExportOptions> FExport;
};

// The name given here becomes the prefix in the form's text, which is why the test looks for
// ExportOptions.Delimiter.
VELMORA_PUBLISHED(TExportHost) { r.Property(u"ExportOptions", &TExportHost::GetExportOptions, &TExportHost::SetExportOptions); }

TEST_F(KxExportTest, EveryPublishedMemberSurvivesTheFormsText) {
    // The class has to be known by name before the form's text is read back, since the reader
    // creates components from the class names in it.
    RegisterClasses({TExportHost::StaticClass()});
    test::TPublishedRoundTrip trip([] { return new test::TRoundTripForm(nullptr); });
    test::TRoundTripResult r = trip.Run(TExportHost::StaticClass());
    EXPECT_TRUE(r.Differences.empty()) << r.Report();
    EXPECT_TRUE(r.NotSet.empty()) << r.Report();
    // Guards against a run that passes because nothing was streamed: the text must really contain
    // a member of the options.
    EXPECT_NE(r.Text.find(u"ExportOptions.Delimiter"), String::npos) << r.Report();
}

// ---- the formats, against golden files

struct TGoldenCase {
    // Name of the expected file under golden/, also used to label a failure.
    const char* File;
    // Applied on top of the defaults that the loop restores, so a case states only what differs
    // from them.
    std::function<void(TkxExportOptions*, TExportGrid*)> Arrange;
};

TEST_F(KxExportTest, WritesEachFormatAsTheGoldenFileShows) {
    BindCustomers();
    const TGoldenCase cases[] = {
        {"delimited_quoted.txt", [](TkxExportOptions*, TExportGrid*) {}},
        {"delimited_plain.txt",
         [](TkxExportOptions* E, TExportGrid*) {
             // Replaces the whole set, so quoting and the other defaults are off here; the cases
             // that start from GetOptions() add to the defaults instead.
             E->SetOptions({esoShowHeader, esoShowRecordNo});
             E->SetDelimiter(u";");
         }},
        {"fixed_width.txt",
         [](TkxExportOptions* E, TExportGrid*) {
             // An empty delimiter selects columns of fixed width instead of separated values.
             E->SetDelimiter(u"");
             E->SetOptions(E->GetOptions() + TkxExportSaveOptions{esoShowRecordNo});
         }},
        {"table.html",
         [](TkxExportOptions* E, TExportGrid* G) {
             E->SetExportType(kxgetHTML);
             // The ampersand and angle brackets make the golden file show how a title is escaped.
             E->SetTitleName(u"Customers & <friends>");
             E->SetOptions(E->GetOptions() + TkxExportSaveOptions{esoShowFooter, esoAddControls, esoEmbedURL, esoShowRecordNo});
             G->SetOptions(G->GetOptions() + TkxDBGridOptions{dgShowFooter});
             G->GetPaintOptions()->SetAlternatingRowColor(clYellow);
             // A group header over two columns, the lines the grid keeps them in.
             G->GetSelected()->Add(u"Name\t16\tFull~Name\tF\tPerson <1>");
             G->GetSelected()->Add(u"Price\t10\tPrice\tF\tPerson <1>");
             // The footer text is set by hand and not computed; it equals 12.5 + 3, the two prices
             // that are not null.
             G->ColumnByName(u"Price")->SetFooterValue(u"15.5");
         }},
        {"sheet.slk",
         [](TkxExportOptions* E, TExportGrid* G) {
             // Two title lines: the group on the first, the titles below.
             G->SetTitleLines(2);
             // Name and Price are neighbours and end in the same group text, which is what makes
             // one header span both columns.
             G->GetSelected()->Add(u"Name\t16\tFull~Name\tF\tPerson");
             G->GetSelected()->Add(u"Price\t10\tPrice\tF\tPerson");
             E->SetExportType(kxgetSYLK);
             E->SetOptions(E->GetOptions() + TkxExportSaveOptions{esoShowRecordNo});
         }},
        {"sheet.xml", [](TkxExportOptions* E, TExportGrid*) { E->SetExportType(kxgetXML); }},
    };
    for (const TGoldenCase& c : cases) {
        SCOPED_TRACE(c.File);
        // The cases share one Export, so its settings are put back by assigning a new object with
        // default values. Without this, the delimiter or options of one case would carry over into
        // the next.
        TkxExportOptions fresh(Grid);
        Export->Assign(&fresh);
        Export->SetEncoding(kxetUTF8);
        // Removes the group lines and title height of an earlier case. The footer option, footer
        // value and alternating colour set by the table.html case are not reset, so the cases
        // after it run with them, and changing the order of the cases can change their output.
        Grid->GetSelected()->Clear();
        Grid->SetTitleLines(1);
        c.Arrange(Export.get(), Grid);
        // The file's name shows in the HTML title: one that does not change.
        Export->SetFileName(u"customers.out");
        TMemoryStream stream;
        Export->ExportToStream(&stream);
        // The length is passed explicitly because the stream's memory is not a terminated string.
        ExpectGolden(c.File, std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize())));
    }
}

// Puts markup into a cell, a group name and the title, and checks the escaped form of cell and
// title text too, so that an exporter which simply dropped the text would not pass.
TEST_F(KxExportTest, TextAndMarkupFromTheDataNeverBecomeMarkup) {
    BindCustomers();
    Grid->ColumnByName(u"Note")->SetGroupName(u"<i>g</i>");
    Export->SetEncoding(kxetUTF8);
    // Unescaped, this text would close an attribute and its tag and then open a script element.
    Export->SetTitleName(u"\"><script>");
    Export->SetExportType(kxgetHTML);
    const std::string html = SaveToFile("a.html");
    // The search is case-sensitive. The exporter's own bold tag is upper case, as in <B>Ann</B> in
    // the colour test, so a lower-case one here points to the Note text of record 1.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<i>g"), std::string::npos);
    EXPECT_NE(html.find("say &quot;hi&quot; &lt;b&gt;"), std::string::npos);
    EXPECT_NE(html.find("Bob &amp; Co"), std::string::npos);
    EXPECT_NE(html.find("&quot;&gt;&lt;script&gt;"), std::string::npos);
    // The body closes before the table.
    EXPECT_NE(html.find("</TBODY>\r\n</BODY>\r\n</TABLE>\r\n</HTML>\r\n"), std::string::npos);

    Export->SetExportType(kxgetXML);
    const std::string xml = SaveToFile("a.xml");
    EXPECT_EQ(xml.find("<b>"), std::string::npos);
    EXPECT_NE(xml.find("Bob &amp; Co"), std::string::npos);
}

// The written SpreadsheetML is read by a strict XML parser (libxml2, no
// recovery): one worksheet whose table holds the title row and a row per
// record, with the values as they were.
TEST_F(KxExportTest, SpreadsheetMLIsReadByARealXMLParser) {
    BindCustomers();
    Export->SetExportType(kxgetXML);
    for (TkxGridExportEnocodingType encoding : {kxetUTF8, kxetUnicode}) {
        SCOPED_TRACE(int(encoding));
        Export->SetEncoding(encoding);
        const std::string bytes = SaveToFile("sheet.xml");
        // No encoding is given, so the parser has to work it out from the bytes themselves, both
        // for UTF-8 and for UTF-16. Messages are silenced; a malformed file shows as a null
        // document.
        xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), "sheet.xml", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        ASSERT_NE(doc, nullptr) << "the XML reader refused the file";
        xmlNodePtr root = xmlDocGetRootElement(doc);
        EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "Workbook");
        Integer rows = 0;
        std::string values;
        // A std::function, not a plain lambda, so that the body can call itself by name.
        std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr n) {
            // Siblings are followed by the loop and children by recursion, so elements are met in
            // document order; text and comment nodes are skipped.
            for (; n; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) continue;
                const std::string name = reinterpret_cast<const char*>(n->name);
                if (name == "Row") ++rows;
                if (name == "Data") {
                    xmlChar* text = xmlNodeGetContent(n);
                    // A bar after each value lets the checks below match a whole cell: |Bob & Co|
                    // would not match a cell with more text around it. libxml2 hands out UTF-8
                    // whatever the file's encoding was, so the same expected bytes serve both
                    // passes.
                    values += std::string(reinterpret_cast<const char*>(text)) + "|";
                    xmlFree(text);
                }
                walk(n->children);
            }
        };
        walk(root);
        // The nodes belong to the document, so it is freed only after the walk; rows and values
        // are copies that outlive it.
        xmlFreeDoc(doc);
        // One title row and three records.
        EXPECT_EQ(rows, 4);
        EXPECT_NE(values.find("|say \"hi\" <b>|"), std::string::npos) << values;
        EXPECT_NE(values.find("|Bob & Co|"), std::string::npos) << values;
        EXPECT_NE(values.find("|2024-01-05|"), std::string::npos) << values;
        EXPECT_NE(values.find("|Zo\xc3\xab|"), std::string::npos) << values;
    }
}

TEST_F(KxExportTest, SpreadsheetMLDatesAndTimesArePaddedISO8601) {
    Data = test::BuildDataSet(Form.get(), {{u"At:Time", u"On:Date", u"Amount:Float"},
                                           {u"09:05:03.004", u"2024-01-05", u"1.5"}});
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    Export->SetExportType(kxgetXML);
    Export->SetEncoding(kxetUTF8);
    // Switched after the records are built, so the comma is in force during the export but not
    // while 1.5 goes into the data set.
    FormatSettings.DecimalSeparator = u',';
    const std::string xml = SaveToFile("t.xml");
    // Hour, minute and second are padded to two digits and the milliseconds to three; without
    // padding, 4 ms would read as .4, which is 400 ms.
    EXPECT_NE(xml.find("<Data ss:Type=\"DateTime\">T09:05:03.004</Data>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Data ss:Type=\"DateTime\">2024-01-05</Data>"), std::string::npos) << xml;
    // A number keeps its decimal point on a decimal-comma locale.
    EXPECT_NE(xml.find("<Data ss:Type=\"Number\">1.5</Data>"), std::string::npos) << xml;
    // Three fields give the column count. The row count is also 3, one more than the title row and
    // the single record.
    EXPECT_NE(xml.find("ss:ExpandedColumnCount=\"3\" ss:ExpandedRowCount=\"3\""), std::string::npos);
}

// ---- SYLK

TEST_F(KxExportTest, SYLKQuotesEveryStringAndCutsTextAtTheFormatsLimit) {
    Data = test::BuildDataSet(Form.get(), {{u"Qty:Integer", u"Text:String(300)", u"Rate:Float"},
                                           {u"7", u"a;b \"q\"", u"1.5"}});
    // The second record's text is 300 characters long, past the limit of 255 that is checked
    // below.
    test::AppendRows(Data, {{u"8", String(300, u'x'), u"2"}});
    Data->First();
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    Export->SetExportType(kxgetSYLK);
    Export->SetOptions({});
    FormatSettings.DecimalSeparator = u',';
    const std::string slk = SaveToFile("q.slk");
    // With no header the first record is row 1, and the number is written without quotes.
    EXPECT_NE(slk.find(";FG0R;Y1;X1\r\nC;K7\r\n"), std::string::npos) << slk;
    // Inside a SYLK string both the semicolon and the quote are doubled, so a;b \"q\" becomes a;;b
    // \"\"q\"\" before the outer quotes are added.
    EXPECT_NE(slk.find("C;K\"a;;b \"\"q\"\"\"\r\n"), std::string::npos) << slk;
    // The closing quote right after the 255th x proves the exact cut: 45 of the 300 characters are
    // gone.
    EXPECT_NE(slk.find("C;K\"" + std::string(255, 'x') + "\"\r\n"), std::string::npos);
    EXPECT_NE(slk.find("C;K1.5\r\n"), std::string::npos);
    // The bounds record gives the last row and column: two records and three fields.
    EXPECT_NE(slk.find("B;Y2;X3\r\n"), std::string::npos);
    // The file ends with the E record itself, with no line break after it.
    EXPECT_EQ(slk.substr(slk.size() - 3), "\r\nE");

    // With the header one row more, and the records below the title.
    Export->SetOptions({esoShowHeader});
    Export->SetUseA1SYLKReference(true);
    const std::string titled = SaveToFile("q.slk");
    // The title row raises the bounds from 2 to 3 rows, and with A1 references switched on an O;L
    // record follows the bounds.
    EXPECT_NE(titled.find("B;Y3;X3\r\nO;L\r\nF;G;M255\r\n"), std::string::npos);
    EXPECT_NE(titled.find("B;Y3;X3\r\n"), std::string::npos);
    EXPECT_NE(titled.find(";Y2;X1\r\nC;K7\r\n"), std::string::npos);
}

TEST_F(KxExportTest, SYLKFontRecordsNameTheFontAndItsStyles) {
    BindCustomers();
    Grid->GetTitleFont()->SetName(u"Arial");
    Grid->GetTitleFont()->SetSize(10);
    Grid->GetTitleFont()->SetStyle({fsBold, fsItalic});
    Export->SetExportType(kxgetSYLK);
    const std::string slk = SaveToFile("f.slk");
    const size_t font = slk.find("P;FArial;M200;SBI\r\n");
    ASSERT_NE(font, std::string::npos) << slk;
    // The font records come just before the bounds record.
    EXPECT_LT(font, slk.find("B;Y"));
    EXPECT_GT(font, slk.find("P;PGeneral"));
}

// With esoDynamicColors the grid's colour and title events decide cells'
// and titles' fonts and colours, as they do when the grid paints.
TEST_F(KxExportTest, DynamicColorsTakeTheGridsColourEvents) {
    BindCustomers();
    // Returns early for other fields, which leaves their fonts and brushes as the exporter
    // prepared them.
    Grid->OnCalcCellColors = [](TObject*, TField* Field, TGridDrawState, Boolean, TFont* AFont, TBrush* ABrush) {
        if (Field->GetFieldName() != u"Name") return;
        ABrush->SetColor(clRed);
        AFont->SetStyle({fsBold});
    };
    Grid->OnCalcTitleAttributes = [](TObject*, const String& Name, TFont* AFont, TBrush*, TAlignment& Alignment) {
        if (Name == u"Price") {
            Alignment = taRightJustify;
            AFont->SetColor(clBlue);
        }
    };
    Export->SetEncoding(kxetUTF8);
    // The set is replaced, so the default alternating row colours are off and the colours found
    // below come from the events.
    Export->SetOptions({esoShowHeader, esoDynamicColors});
    Export->SetExportType(kxgetHTML);
    const std::string html = SaveToFile("d.html");
    // HTML wants red first, so clRed must appear as FF0000; with the bytes exchanged the cell
    // would be blue.
    EXPECT_NE(html.find("BGCOLOR=#FF0000 WIDTH=\"100\" SCOPE=\"row\"><B>Ann</B></TD>"), std::string::npos) << html;
    EXPECT_NE(html.find("color:#0000FF;\" ALIGN=\"right\" SCOPE=\"col\""), std::string::npos) << html;

    Export->SetExportType(kxgetSYLK);
    const std::string slk = SaveToFile("d.slk");
    // The bold cell font is a font record of its own (the title and grid
    // fonts are one, index 0), used by the Name cells; a title's colour is
    // no part of its font record, its alignment is.
    const std::string bold = "P;F" + StringToUtf8(Grid->GetFont()->GetName()) + ";M" +
                             std::to_string(Grid->GetFont()->GetSize() * 20) + ";SB\r\n";
    EXPECT_NE(slk.find(bold), std::string::npos) << slk;
    // Ann is in row 2 because the title takes row 1, and in column 2 after ID. M1 refers to the
    // bold font record. The border letters come in a different order for cells (SLTRB) and titles
    // (SLRTB), and both orders are part of the expected text.
    EXPECT_NE(slk.find("F;SLTRBM1;FG0L;Y2;X2\r\nC;K\"Ann\""), std::string::npos) << slk;
    EXPECT_NE(slk.find("F;SLRTBM0;FG0R;Y1;X3\r\n"), std::string::npos) << slk;

    Export->SetExportType(kxgetXML);
    // The alignment set by the title event selects the right-aligned style for the title cell.
    EXPECT_NE(SaveToFile("d.xml").find("<Cell ss:StyleID=\"sDefaultRight\"><Data ss:Type=\"String\">Price</Data>"),
              std::string::npos);
}

TEST_F(KxExportTest, HTMLWidthsScaleToTheOutputWidth) {
    BindCustomers();
    Export->SetExportType(kxgetHTML);
    Export->SetEncoding(kxetUTF8);
    Export->SetOptions({});
    const Integer px = Grid->GetColWidthsPixels(1);
    Integer total = 0;
    // Starts at 1 because column 0 is not a data column, and adds 5 pixels to each width. This sum
    // is the natural table width against which the exporter scales, so it has to match the
    // exporter's own.
    for (Integer c = 1; c < Grid->GetColCount(); ++c) total += Grid->GetColWidthsPixels(c) + 5;
    const std::string width = "WIDTH=\"" + std::to_string(px) + "\" SCOPE=\"row\">1<";
    EXPECT_NE(SaveToFile().find(width), std::string::npos);
    // At 96 pixels and 1440 twips to the inch a pixel is 15 twips. A total of 600 pixels gives
    // 9000 twips, a scale of 1, so the width must equal the unscaled one; twice as many twips must
    // double a 40-pixel column to 80.
    Export->SetOutputWidthinTwips(1440 * total / 96);
    EXPECT_NE(SaveToFile().find(width), std::string::npos);
    Export->SetOutputWidthinTwips(2 * 1440 * total / 96);
    EXPECT_NE(SaveToFile().find("WIDTH=\"" + std::to_string(2 * px) + "\" SCOPE=\"row\">1<"), std::string::npos);
    // Best fit takes precedence: the doubled output width is still set, yet the column is written
    // as 0*.
    Export->SetOptions({esoBestColFit});
    EXPECT_NE(SaveToFile().find("WIDTH=\"0*\" SCOPE=\"row\">1<"), std::string::npos);
}

// With esoAddControls the cells of a radio group, a mapping combo box and a
// check box named by the grid's control types become form controls in HTML,
// and their display values in SYLK.
TEST_F(KxExportTest, InCellControlsBecomeFormControlsAndDisplayValues) {
    auto* group = new TkxRadioGroup(Form.get());
    group->SetName(u"StatusGroup");
    group->SetParent(Form.get());
    group->GetItems()->SetText(u"Open\r\nClosed <x>");
    // Values stand in the same order as the items: Open goes with 1 and Closed <x> with 0.
    group->GetValues()->SetText(u"1\r\n0");
    auto* combo = new TkxDBComboBox(Form.get());
    combo->SetName(u"CityCombo");
    combo->SetParent(Form.get());
    combo->SetMapList(true);
    // Each line holds the shown text, a tab and the stored value; the records contain the stored
    // values LIS and OSL.
    combo->GetItems()->SetText(u"Lisbon\tLIS\r\nOslo\tOSL");
    Data = test::BuildDataSet(Form.get(), {{u"Status:Integer", u"City:String(10)"}, {u"1", u"LIS"}, {u"0", u"OSL"}});
    // The last part is the control's Name and must match SetName above, or the exporter has no way
    // to tell which control to take.
    Grid->GetControlType()->Add(u"Status;CustomEdit;StatusGroup");
    Grid->GetControlType()->Add(u"City;CustomEdit;CityCombo");
    Grid->ShownText = [](TField* Field, const String& Text) -> String {
        if (Field->GetFieldName() == u"Status") return Text == u"1" ? u"Open" : u"Closed <x>";
        return Text == u"LIS" ? u"Lisbon" : u"Oslo";
    };
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    Pump();
    Export->SetEncoding(kxetUTF8);
    Export->SetExportType(kxgetHTML);
    Export->SetOptions({esoAddControls});
    const std::string html = SaveToFile("c.html");
    // Line breaks in a cell become <BR>, those between the controls too.
    EXPECT_NE(html.find("<input align=\"middle\" type=\"radio\" value=\"1\" name=\"radio1\" checked>Open<BR><BR>"
                        "<input align=\"middle\" type=\"radio\" value=\"0\" name=\"radio1\">Closed &lt;x&gt;<BR>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("name=\"radio2\" checked>Closed &lt;x&gt;"), std::string::npos);
    EXPECT_NE(html.find("<Select Name=\"kxCombo1\"><BR><Option Value=\"LIS\" selected>Lisbon<BR>"
                        "<Option Value=\"OSL\">Oslo<BR></Select><BR>"),
              std::string::npos)
        << html;

    Export->SetExportType(kxgetSYLK);
    EXPECT_NE(SaveToFile("c.slk").find("C;K\"Open\"\r\n"), std::string::npos);
    // Without esoAddControls the stored 1 is written as a number instead of Open, in row 1 because
    // the header is off too.
    Export->SetOptions({});
    EXPECT_NE(SaveToFile("c.slk").find(";Y1;X1\r\nC;K1\r\n"), std::string::npos);
}

// ---- what every format shares

TEST_F(KxExportTest, ARefusedColumnIsAbsentFromEveryFormat) {
    BindCustomers();
    // Two of the seven fields are refused, which leaves the five columns counted in the HTML, XML
    // and SYLK checks.
    Grid->Refused = {"Note", "Paid"};
    Export->SetEncoding(kxetUTF8);
    for (TkxGridExportType type : {kxgetTxt, kxgetHTML, kxgetSYLK, kxgetXML}) {
        SCOPED_TRACE(int(type));
        Export->SetExportType(type);
        const std::string out = SaveToFile("r.out");
        EXPECT_EQ(out.find("Note"), std::string::npos);
        EXPECT_EQ(out.find("a;b"), std::string::npos);
        EXPECT_EQ(out.find("Paid"), std::string::npos);
        EXPECT_NE(out.find("Ann"), std::string::npos);
        if (type == kxgetTxt) {
            // The last exported column ends the line: no delimiter after it.
            EXPECT_NE(out.find("\"bob@example.com\"\r\n"), std::string::npos) << out;
        }
        if (type == kxgetHTML) {
            EXPECT_NE(out.find("colspan=\"5\""), std::string::npos) << out;
        }
        if (type == kxgetXML) {
            EXPECT_NE(out.find("ExpandedColumnCount=\"5\""), std::string::npos);
        }
        if (type == kxgetSYLK) {
            // Four rows are the title and three records; refusing columns does not change the row
            // count.
            EXPECT_NE(out.find("B;Y4;X5\r\n"), std::string::npos);
        }
    }
}

TEST_F(KxExportTest, EachEncodingWritesItsByteOrderMark) {
    BindCustomers();
    Export->SetOptions({esoShowHeader});
    // An empty Mark means that no byte order mark is written, so the text starts at the first
    // byte.
    const struct {
        TkxGridExportEnocodingType Encoding;
        std::string Mark;
        TEncoding* Decoder;
    } cases[] = {
        {kxetUnicode, "\xFF\xFE", TEncoding::Unicode()},
        {kxetBigEndianUnicode, "\xFE\xFF", TEncoding::BigEndianUnicode()},
        {kxetUTF8, "\xEF\xBB\xBF", TEncoding::UTF8()},
        {kxetDefault, "", TEncoding::ANSI()},
        {kxetASCII, "", TEncoding::ASCII()},
        {kxetUTF7, "", TEncoding::UTF7()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Encoding));
        Export->SetEncoding(c.Encoding);
        const std::string bytes = SaveToFile("e.txt");
        ASSERT_GE(bytes.size(), c.Mark.size());
        EXPECT_EQ(bytes.substr(0, c.Mark.size()), c.Mark);
        // The mark is cut off before decoding so that the text begins with the first title.
        const TBytes body(bytes.begin() + Integer(c.Mark.size()), bytes.end());
        const String text = c.Decoder->GetString(body);
        // Quoting is off, hence no quote before ID. Only the first and last four characters are
        // compared, so it does not matter that ASCII cannot hold the last letter of record 3's
        // name.
        EXPECT_EQ(text.substr(0, 4), u"ID,F");
        // One more line break after the last row.
        EXPECT_EQ(text.substr(text.size() - 4), u"\r\n\r\n");
    }
}

TEST_F(KxExportTest, AnEmptyDatasetGivesTheHeaderAndTrailerOnly) {
    Data = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(10)"}});
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    Export->SetEncoding(kxetUTF8);
    // The whole file: the UTF-8 mark, the quoted titles with their line break, and the closing
    // line break that also follows the last row of a filled table.
    EXPECT_EQ(SaveToFile(), "\xEF\xBB\xBF\"ID\",\"Name\"\r\n\r\n");
    Export->SetExportType(kxgetHTML);
    const std::string html = SaveToFile();
    EXPECT_NE(html.find("<TBODY>\r\n</TBODY>"), std::string::npos);
}

TEST_F(KxExportTest, SelectedOnlyWritesTheSelectionInItsOrder) {
    BindCustomers();
    Data->First();
    Data->Next();
    // The cursor is on record 2 here and on record 3 at the next push, so record 1 stays
    // unselected.
    Grid->Selection.push_back(Data->GetBookmark());
    Data->Next();
    Grid->Selection.push_back(Data->GetBookmark());
    Export->SetEncoding(kxetUTF8);
    Export->SetOptions({esoSaveSelectedOnly, esoShowRecordNo});
    Export->SetDelimiter(u"|");
    const std::string text = SaveToFile();
    // The first number counts the exported rows and the second is the ID, so record 2 comes out as
    // row 1.
    EXPECT_NE(text.find("1|2|Bob & Co|"), std::string::npos) << text;
    EXPECT_NE(text.find("2|3|Zo\xc3\xab|"), std::string::npos) << text;
    EXPECT_EQ(text.find("Ann"), std::string::npos);

    Grid->Selection.clear();
    Export->SetExportType(kxgetHTML);
    const std::string html = SaveToFile();
    // The message spans all eight columns, seven fields and the record number.
    EXPECT_NE(html.find("<TH colspan=8 scope=colgroup>No Records Selected</TH>"), std::string::npos);
}

// ---- Save: the owner, the file and the grid's position

TEST_F(KxExportTest, AGridWithoutAnOpenDatasetRaisesAndLeavesTheFileAlone) {
    // The file exists beforehand, so the check at the end covers all three refusals: no data
    // source, a closed data set, and options without an owner. Each must raise before the target
    // is touched.
    const std::string path = Folder->File("keep.txt");
    WriteFile(path, "old");
    Export->SetFileName(Utf8ToString(path));
    EXPECT_THROW(Export->Save(), EInvalidOperation);
    BindCustomers();
    Data->Close();
    EXPECT_THROW(Export->Save(), EInvalidOperation);
    TkxExportOptions orphan(nullptr);
    orphan.SetFileName(Utf8ToString(path));
    EXPECT_THROW(orphan.Save(), EInvalidOperation);
    EXPECT_EQ(ReadFile(path), "old");
}

TEST_F(KxExportTest, AFileThatCannotBeMadeRaisesBeforeARecordIsRead) {
    BindCustomers();
    Data->Last();
    Integer scrolls = 0;
    // Installed after Last(), so that move is not counted; any scroll seen later comes from Save.
    Data->AfterScroll = [&](TDataSet*) { ++scrolls; };
    Export->SetFileName(FilePath("no/such/folder.txt"));
    EXPECT_THROW(Export->Save(), EFCreateError);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(Data->GetRecNo(), 3);
}

TEST_F(KxExportTest, AFailedExportLeavesTheOldFileWholeAndNoTemporaryFile) {
    BindCustomers();
    const std::string path = Folder->File("keep.html");
    WriteFile(path, "old");
    Export->SetExportType(kxgetHTML);
    Grid->OnFormat = [](TField* Field, String&) {
        // Record 1 has been through the export by then, so the failure comes when part of the
        // output already exists.
        if (Field->GetDataSet()->GetRecNo() == 2) throw EDatabaseError(u"cannot read");
    };
    Export->SetFileName(Utf8ToString(path));
    EXPECT_THROW(Export->Save(), EDatabaseError);
    EXPECT_EQ(ReadFile(path), "old");
    Integer files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder->GetPath())) {
        (void)entry;
        ++files;
    }
    // The one file left is keep.html; a temporary file remaining beside it would make two.
    EXPECT_EQ(files, 1);
}

TEST_F(KxExportTest, SavePutsTheGridBackOnItsRecordAndScreenRow) {
    Data = test::BuildNumbered(Form.get(), 60);
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    Pump();
    const Integer visible = Grid->GetVisibleRowCount();
    // Ensures that rows 0, 2 and visible - 1 are three different rows, with row 2 strictly between
    // top and bottom.
    ASSERT_GT(visible, 4);
    // Record 31 on the top row, on row 2 and on the bottom row: each is
    // found again on its row after the walk has left the window at the end.
    for (Integer row : {0, 2, visible - 1}) {
        SCOPED_TRACE(row);
        Data->First();
        // Overshoots so that the window scrolls, then steps back inside it. With 9 visible rows
        // and row 2, the first move goes from record 1 to record 37 on bottom row 8, and the
        // second goes back 6 to record 31 on row 2. The 60 records suffice for up to 30 visible
        // rows.
        Data->MoveBy(30 + visible - 1 - row);
        Data->MoveBy(-(visible - 1 - row));
        Pump();
        // Confirms the starting position, since the checks after the save would mean nothing if
        // the moves had not put record 31 on this row.
        ASSERT_EQ(Data->GetRecNo(), 31);
        ASSERT_EQ(Grid->GetActiveRow(), row);
        SaveToFile();
        Pump();
        EXPECT_EQ(Data->GetRecNo(), 31);
        EXPECT_EQ(Grid->GetActiveRow(), row);
    }
}

// While the records are walked only paint messages are handled: a key
// posted to the grid waits until the export is done, the form repaints.
TEST_F(KxExportTest, InputWaitsDuringTheWalkWhilePaintingGoesOn) {
    BindCustomers();
    Pump();
    // Placed below the grid, which ends at 210, so the two do not overlap.
    auto* box = new TPaintBox(Form.get());
    box->SetBounds(10, 220, 50, 50);
    box->SetParent(Form.get());
    Pump();
    Integer paints = 0;
    // Set after Pump, so the box's first painting is not counted.
    box->OnPaint = [&](TObject*) { ++paints; };
    Export->SetExportType(kxgetHTML);
    Grid->OnFormat = [&](TField* Field, String&) {
        // Acts while record 1 is being exported, when the later records are still to be read.
        if (Field->GetFieldName() == u"ID" && Field->GetAsInteger() == 1) {
            PostMessage(Grid->GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
            box->Invalidate();
        }
    };
    Export->SetEncoding(kxetUTF8);
    const std::string html = SaveToFile();
    // Checked before any further Pump, so the painting must have taken place inside Save.
    EXPECT_GT(paints, 0);
    TMsg msg;
    // PM_NOREMOVE only looks: the key is still in the queue, so Save did not take it out. Handled
    // during the walk, Page Down would have moved the cursor that the export depends on.
    EXPECT_TRUE(PeekMessage(msg, Grid->GetHandle(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_LT(html.find("Ann"), html.find("Bob"));
    EXPECT_LT(html.find("Bob"), html.find("Zo"));
    // Lets the waiting key be handled before the form is torn down.
    Pump();
}

// ---- the clipboard

TEST_F(KxExportTest, HTMLOnTheClipboardCarriesByteOffsetsIntoItsUTF8) {
    BindCustomers();
    Export->SetExportType(kxgetHTML);
    Export->SetOptions(Export->GetOptions() + TkxExportSaveOptions{esoClipboard});
    Export->Save();
    const std::string block = ClipboardBlock(CF_HTMLFORMAT());
    ASSERT_FALSE(block.empty());
    ASSERT_EQ(block.back(), '\0');
    // Drops the terminating zero, which the offsets in the header do not count.
    const std::string data = block.substr(0, block.size() - 1);
    auto number = [&](const std::string& Key) {
        // Finds the first place where the key is followed by a colon, which keeps the
        // <!--StartFragment--> marker from matching, and reads the ten characters after it as a
        // decimal number.
        const size_t at = data.find(Key + ":");
        return std::stoul(data.substr(at + Key.size() + 1, 10));
    };
    // The header has a fixed length because each of its six numbers takes ten digits. Its lines,
    // with their line breaks, are 13 + 22 + 20 + 26 + 24 + 27 + 25 = 157 bytes long.
    EXPECT_EQ(number("StartHTML"), 157u);
    EXPECT_EQ(number("EndHTML"), data.size());
    const std::string fragment =
        data.substr(number("StartFragment"), number("EndFragment") - number("StartFragment"));
    EXPECT_EQ(fragment.substr(0, 8), "\r\n<HTML>");
    EXPECT_EQ(fragment.substr(fragment.size() - 9), "</HTML>\r\n");
    // This letter takes two bytes in UTF-8. Offsets counted in characters would come out too
    // small, and the fragment would no longer end in </HTML> and a line break.
    EXPECT_NE(fragment.find("Zo\xc3\xab"), std::string::npos);
    EXPECT_EQ(data.substr(number("EndFragment"), 18), "<!--EndFragment-->");
    EXPECT_EQ(number("StartSelection"), number("StartFragment"));
    // The same text is the clipboard's plain text.
    EXPECT_EQ(StringToUtf8(Clipboard()->GetAsText()), data);

    Export->SetUseOldClipboardSaving(true);
    Export->Save();
    const std::string old = ClipboardBlock(CF_HTMLFORMAT());
    // The digits start at position 34, after 13 + 13 + 8 characters. Three of them are copied from
    // the block itself, so the test fixes the form of the header but not the value of EndHTML,
    // which is not padded here.
    EXPECT_EQ(old.substr(0, 37), "Version:0.9\r\nStartHTML:0\r\nEndHTML:" + old.substr(34, 3));
    EXPECT_NE(old.find("StartFragment:0\r\nEndFragment:0\r\nStartSelection:0\r\nEndSelection:0\r\n<HTML>"),
              std::string::npos);
}

TEST_F(KxExportTest, SYLKAndXMLOnTheClipboard) {
    BindCustomers();
    Export->SetExportType(kxgetSYLK);
    Export->SetOptions({esoClipboard});
    Export->Save();
    const std::string sylk = ClipboardBlock(CF_SYLK);
    ASSERT_FALSE(sylk.empty());
    EXPECT_EQ(sylk.substr(0, 16), "ID;PKTZ 3000;N;E");
    // The length is given because a string built from the literal alone would stop at the zero and
    // lose it.
    EXPECT_EQ(sylk.substr(sylk.size() - 2), std::string("E\0", 2));
    EXPECT_EQ(StringToUtf8(Clipboard()->GetAsText()).substr(0, 16), "ID;PKTZ 3000;N;E");

    Export->SetExportType(kxgetXML);
    Export->Save();
    const String xml = Clipboard()->GetAsText();
    EXPECT_EQ(xml.substr(0, 21), u"<?xml version=\"1.0\"?>");
    // The XML save replaces what the SYLK save left on the clipboard instead of adding to it.
    EXPECT_FALSE(Clipboard()->HasFormat(Word(CF_SYLK)));
}

TEST_F(KxExportTest, AClipboardBlockThatCannotBeHadIsReported) {
    BindCustomers();
    Export->SetExportType(kxgetSYLK);
    Export->SetOptions({esoClipboard});
    // Done before the allocation faults are switched on, which could otherwise strike this call.
    Clipboard()->SetAsText(u"before");
    // The answer is queued before Save, because the failure is reported in a message box and not
    // by an exception.
    ScriptedDialogs().Answer(IDOK);
    SetGlobalAllocFaults(1);
    Export->Save();
    // Switched off again before the checks, so that nothing after Save meets the simulated
    // failure.
    SetGlobalAllocFaults(0);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Global Alloc failed!");
    EXPECT_FALSE(Clipboard()->HasFormat(Word(CF_SYLK)));
    // The text put there before is gone as well: the clipboard is already emptied when the
    // allocation fails.
    EXPECT_FALSE(Clipboard()->HasFormat(Word(CF_UNICODETEXT)));
}

} // namespace
} // namespace velmora
