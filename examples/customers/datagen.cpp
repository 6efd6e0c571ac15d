// Writes the sample's data files: countries, 500 customers and 5,000 orders
// in the client dataset's packet format. The numbers come from a fixed
// seed, so running it again writes the same files.
//
//   customers_datagen FOLDER
#include "examples/customers/customerdata.h"

#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphicformats.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <cstdint>
#include <cstdio>
#include <memory>

using namespace velmora;

namespace {

// A small linear congruential generator: the same sequence on every machine,
// which std::default_random_engine's distributions do not promise.
class TSequence {
public:
    // Returns a value from 0 to Below - 1. Below must be positive, since zero would divide by
    // zero. Each call advances the state exactly once, whatever Below is, so a draw added or
    // removed shifts every later value, while a different Below changes only that one result.
    Integer Next(Integer Below) {
        // Unsigned arithmetic wraps at 64 bits by definition, so the overflow here is part of the
        // generator.
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the upper ones are used.
        // A shift by 33 leaves 31 bits, which fit a signed 32-bit number.
        return Integer((FState >> 33) % std::uint64_t(Below));
    }

private:
    std::uint64_t FState = 20261227;
};

// Code first, then name. Customers store only the code, so a code used here must stay unique for
// the name to be found from it.
const Char* const kCountries[][2] = {
    {u"AT", u"Austria"},     {u"BE", u"Belgium"},  {u"BR", u"Brazil"},         {u"CA", u"Canada"},
    {u"CH", u"Switzerland"}, {u"DE", u"Germany"},  {u"DK", u"Denmark"},        {u"ES", u"Spain"},
    {u"FI", u"Finland"},     {u"FR", u"France"},   {u"GB", u"United Kingdom"}, {u"IE", u"Ireland"},
    {u"IT", u"Italy"},       {u"JP", u"Japan"},    {u"MX", u"Mexico"},         {u"NL", u"Netherlands"},
    {u"NO", u"Norway"},      {u"PL", u"Poland"},   {u"PT", u"Portugal"},       {u"SE", u"Sweden"},
    {u"US", u"United States"}};

const Char* const kFirstWords[] = {u"Blue",   u"North", u"Silver", u"Harbour", u"Summit", u"Golden",
                                   u"Maple",  u"River", u"Stone",  u"Cedar",   u"Bright", u"Lake",
                                   u"Orchid", u"Falcon", u"Meadow", u"Pioneer"};
const Char* const kSecondWords[] = {u"Trading", u"Supplies", u"Outfitters", u"Imports", u"Works",
                                    u"Marine",  u"Foods",    u"Textiles",   u"Tools",   u"Books"};
const Char* const kSuffixes[] = {u"Ltd", u"Inc", u"GmbH", u"& Co", u"S.A.", u"AB"};
const Char* const kGivenNames[] = {u"Anna", u"Bruno", u"Chloé", u"Diego", u"Emma", u"Farid", u"Greta",
                                   u"Hiro", u"Ines",  u"Jonas", u"Kaja",  u"Luca", u"Mira", u"Noah",
                                   u"Olga", u"Pablo", u"Rosa",  u"Sven",  u"Tara", u"Yusuf"};
const Char* const kFamilyNames[] = {u"Berg",   u"Costa", u"Dubois", u"Eriksen", u"Fischer", u"García",
                                    u"Hansen", u"Ito",   u"Jensen", u"Kowalski", u"Larsen", u"Moreau",
                                    u"Novak",  u"O'Neil", u"Rossi", u"Schmidt", u"Tanaka", u"Weber"};
const Char* const kNotes[] = {u"Prefers delivery in the morning.",
                              u"Pays by bank transfer; invoices in duplicate.",
                              u"Ask for the purchasing department.\r\nClosed in August.",
                              u"",
                              u"Long-standing customer; offer the spring catalogue."};

// N comes from the array's type, so the index stays inside the table, and a longer table needs no
// other change. The result refers into the table itself.
template <typename T, std::size_t N> const T& Pick(TSequence& Seq, const T (&Items)[N]) {
    return Items[Seq.Next(Integer(N))];
}

// A 24×24 logo: a coloured square with a stripe, different per customer.
void WriteLogo(TField* Field, TSequence& Seq) {
    TBitmap logo;
    logo.SetSize(24, 24);
    TCanvas* c = logo.GetCanvas();
    // Each colour byte is 0x40 plus 0 to 0x9F, so it ends between 0x40 and 0xDF and never carries
    // into the next byte. Additions of 0, 0x9F and 0x10 from the low byte up give 0x50DF40. No
    // byte reaches 0xFF, so the white stripe stays visible.
    const TColor face = TColor(0x404040 + Seq.Next(0xA0) + (Seq.Next(0xA0) << 8) + (Seq.Next(0xA0) << 16));
    c->GetBrush()->SetColor(face);
    c->FillRect(Rect(0, 0, 24, 24));
    c->GetBrush()->SetColor(clWhite);
    // The stripe's top is 4 to 15 and its bottom 9 to 20, so the face shows above and below it.
    const Integer stripe = 4 + Seq.Next(12);
    c->FillRect(Rect(0, stripe, 24, stripe + 5));
    TPngImage png; // a PNG keeps the data files small
    png.Assign(&logo);
    TMemoryStream bytes;
    png.SaveToStream(&bytes);
    // Saving left the position behind the last byte; the picture is to be read from its first.
    bytes.SetPosition(0);
    // The cast is unchecked: the caller must pass a BLOB field, of a record that is open for
    // changes.
    static_cast<TBlobField*>(Field)->LoadFromStream(&bytes);
}

// Takes no numbers from the sequence, so a change to the countries' file leaves the draws for
// customers and orders where they were.
void WriteCountries(const String& Folder) {
    TClientDataSet countries(nullptr);
    DefineCountries(&countries);
    countries.CreateDataSet();
    for (const auto& country : kCountries) {
        countries.Append();
        countries.FieldByName(u"Code")->SetAsString(country[0]);
        countries.FieldByName(u"Name")->SetAsString(country[1]);
        countries.Post();
    }
    countries.SaveToFile(Folder + u"/" + kCountriesFile);
}

// A note as the rich edit keeps it: RTF, its first word bold.
String NoteText(const String& Note) {
    // The blank stays at the front of the rest. "Prefers delivery" becomes "\b Prefers\b0
    // delivery": the first blank after \b0 ends the control word and the second is text. A note
    // without a blank becomes bold as a whole. The text goes in unescaped, so a note must hold no
    // backslash or brace, and no line end in its first word.
    const auto blank = Note.find(u' ');
    const String first = blank == String::npos ? Note : Note.substr(0, blank);
    String rest = blank == String::npos ? String() : Note.substr(blank);
    // A line end in RTF source is no text: a new line is a paragraph mark.
    for (auto at = rest.find(u"\r\n"); at != String::npos; at = rest.find(u"\r\n", at))
        rest.replace(at, 2, u"\\par ");
    return u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Segoe UI;}}\\f0\\fs18 \\b " + first + u"\\b0 " + rest + u"}";
}

// Every draw for a customer, the logo's included, moves the sequence that WriteOrders continues,
// so another number of customers changes the orders too.
void WriteCustomers(const String& Folder, TSequence& Seq) {
    TClientDataSet customers(nullptr);
    DefineCustomers(&customers);
    customers.CreateDataSet();
    constexpr Integer countryCount = Integer(sizeof(kCountries) / sizeof(kCountries[0]));
    for (Integer i = 1; i <= kCustomerCount; ++i) {
        customers.Append();
        // Numbers run without gaps from 1001 to 1000 + kCustomerCount; WriteOrders relies on that
        // range.
        customers.FieldByName(u"CustNo")->SetAsInteger(1000 + i);
        customers.FieldByName(u"Company")->SetAsString(String(Pick(Seq, kFirstWords)) + u" " +
                                                       Pick(Seq, kSecondWords) + u" " + Pick(Seq, kSuffixes));
        customers.FieldByName(u"Contact")->SetAsString(String(Pick(Seq, kGivenNames)) + u" " +
                                                       Pick(Seq, kFamilyNames));
        customers.FieldByName(u"Country")->SetAsString(kCountries[Seq.Next(countryCount)][0]);
        String phone = u"(";
        for (Integer d = 0; d < 10; ++d) {
            // The marks go in before the fourth and the seventh digit, which gives "(ddd)
            // ddd-dddd", the shape the form's phone picture asks for.
            if (d == 3) phone += u") ";
            if (d == 6) phone += u"-";
            phone += Char(u'0' + Seq.Next(10));
        }
        customers.FieldByName(u"Phone")->SetAsString(phone);
        // Adding 1 keeps the limit above zero: the scaled number runs from 5,000,000 to
        // 1,000,000,000.
        customers.FieldByName(u"CreditLimit")->SetAsCurrency(Currency::FromScaled(Int64(Seq.Next(200) + 1) * 5000000));
        // 0 to 15 in halves, as a draw of 7 gives 3.5. Dividing by 2 instead of 2.0 would lose the
        // halves.
        customers.FieldByName(u"Discount")->SetAsFloat(Seq.Next(31) / 2.0);
        // Days stop at 28, so each drawn date exists in any month, February included.
        customers.FieldByName(u"Since")->SetAsDateTime(EncodeDate(Word(1995 + Seq.Next(30)), Word(1 + Seq.Next(12)),
                                                                  Word(1 + Seq.Next(28))));
        // From 8:00 to 16:45, on the quarter hour.
        customers.FieldByName(u"CallAfter")->SetAsDateTime(EncodeTime(Word(8 + Seq.Next(9)), Word(15 * Seq.Next(4)), 0, 0));
        customers.FieldByName(u"Active")->SetAsBoolean(Seq.Next(5) != 0);
        customers.FieldByName(u"Notes")->SetAsString(NoteText(Pick(Seq, kNotes)));
        WriteLogo(customers.FieldByName(u"Logo"), Seq);
        customers.Post();
    }
    customers.SaveToFile(Folder + u"/" + kCustomersFile);
}

// Must continue the sequence where WriteCustomers left it, or the orders come out different.
void WriteOrders(const String& Folder, TSequence& Seq) {
    TClientDataSet orders(nullptr);
    DefineOrders(&orders);
    orders.CreateDataSet();
    for (Integer i = 1; i <= kOrderCount; ++i) {
        orders.Append();
        orders.FieldByName(u"OrderNo")->SetAsInteger(i);
        // The draw of 0 to kCustomerCount - 1 lands on 1001 up to the last customer's number, so
        // no order lacks its customer.
        orders.FieldByName(u"CustNo")->SetAsInteger(1001 + Seq.Next(kCustomerCount));
        // Set before the shipping date, which is read back from this field. Order 7 ships 1 + 7
        // days after its sale, at 15:45.
        orders.FieldByName(u"SaleDate")->SetAsDateTime(EncodeDate(Word(2020 + Seq.Next(7)), Word(1 + Seq.Next(12)),
                                                                  Word(1 + Seq.Next(28))));
        // At most 40, so the count fits the two digits the orders grid accepts.
        orders.FieldByName(u"Items")->SetAsInteger(1 + Seq.Next(40));
        orders.FieldByName(u"Amount")->SetAsCurrency(Currency::FromScaled(Int64(Seq.Next(500000) + 1000) * 100));
        // Quarters from 0.25 to 100, which binary floating point holds exactly.
        orders.FieldByName(u"Weight")->SetAsFloat(0.25 * (1 + Seq.Next(400)));
        orders.FieldByName(u"Paid")->SetAsBoolean(Seq.Next(4) != 0);
        orders.FieldByName(u"Tracking")->SetAsString(u"https://parcels.example.org/track/" + IntToStr(i));
        // Shipped a few days after the sale, in working hours; from the
        // order's number, so that the other values keep their sequence.
        orders.FieldByName(u"ShipDate")->SetAsDateTime(orders.FieldByName(u"SaleDate")->GetAsDateTime() + 1 + i % 9 +
                                                       EncodeTime(Word(8 + i % 9), Word(15 * (i % 4)), 0, 0));
        orders.Post();
    }
    orders.SaveToFile(Folder + u"/" + kOrdersFile);
}

} // namespace

// Exit codes: 0 when all three files are written, 2 for a wrong number of arguments, 1 when
// writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: customers_datagen FOLDER\n");
        return 2;
    }
    try {
        const String folder = Utf8ToString(argv[1]);
        // One sequence serves both writers by reference, so their order matters: swapping the
        // calls would change customers and orders alike.
        TSequence seq;
        WriteCountries(folder);
        WriteCustomers(folder, seq);
        WriteOrders(folder, seq);
        return 0;
    } catch (const Exception& e) {
        // Each writer saves its file at its end, so files finished before the failure stay in the
        // folder.
        std::fprintf(stderr, "customers_datagen: %s\n", e.what());
        return 1;
    }
}
