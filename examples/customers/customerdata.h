// The sample's data: countries, customers and their orders, read from the
// packet files shipped beside the program into client datasets, and saved
// to the user's own copy, never to the shipped files.
//
// On first use the shipped files are copied into the user's data folder
// ($XDG_DATA_HOME/velmora/customers/, else ~/.local/share/velmora/customers/);
// every later start reads that copy. A save writes a new file beside the
// copy and renames it over the copy, so a failed save leaves the last good
// file in place and says why.
//
// The same data can live in a SQLite database instead ($folder/customers.db,
// one table per file): on first use it is built from the shipped files, into
// a new file renamed over the target only when complete, and every post is
// written to it at once, through the pack's tables (and the pack's query
// for the orders' customer list), with the same forms.
#pragma once

#include "platform/classes/component.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/data/datalink.h"

namespace velmora {

inline constexpr const Char* kCountriesFile = u"countries.xml";
inline constexpr const Char* kCustomersFile = u"customers.xml";
inline constexpr const Char* kOrdersFile = u"orders.xml";
inline constexpr const Char* kDatabaseFile = u"customers.db";
inline constexpr Integer kCustomerCount = 500;
inline constexpr Integer kOrderCount = 5000;

// The field definitions of each file, shared by the generator and the program.
void DefineCountries(TDataSet* DataSet);
void DefineCustomers(TDataSet* DataSet);
void DefineOrders(TDataSet* DataSet);

// Where the program keeps its data: packet files read into client datasets,
// or one SQLite database read through the engine's tables.
enum TCustomerStore { csPackets, csSQLite };

// The shipped data folder the build knows of.
String ShippedDataFolder();
// The folder of the user's copy.
String UserDataFolder();

class TCustomerData : public TComponent {
public:
    // ShippedFolder: where the shipped files are; UserFolder: where the
    // user's copy lives (made and filled on first use).
    TCustomerData(TComponent* AOwner, const String& ShippedFolder, const String& UserFolder,
                  TCustomerStore Store = csPackets);

    TCustomerStore GetStore() const { return FStore; }
    TDataSet* GetCountries() const { return FCountries; }
    TDataSet* GetCustomers() const { return FCustomers; }
    // The orders of the current customer, through a master link.
    TDataSet* GetCustomerOrders() const { return FCustomerOrders; }
    // Every order, by order number.
    TDataSet* GetOrders() const { return FOrders; }
    // The customers again, read only: the orders' lookup list moves its own
    // cursor, not the customer page's.
    TDataSet* GetCustomerList() const { return FCustomerList; }
    TDataSource* GetCustomersSource() const { return FCustomersSource; }
    TDataSource* GetCustomerOrdersSource() const { return FCustomerOrdersSource; }
    TDataSource* GetOrdersSource() const { return FOrdersSource; }

    const String& GetUserFolder() const { return FUserFolder; }
    // Posts pending edits and writes the customers and the orders to the
    // user's copies. Raises EFCreateError or EWriteError, naming the file,
    // when a copy cannot be written; that copy on disk is then the one of
    // the last save. In a database every post is already written: only the
    // edits are posted.
    void Save();

private:
    void SaveCopy(TDataSet* DataSet, const Char* FileName);
    void CopyShippedFiles(const String& ShippedFolder);
    void OpenPackets();
    void BuildDatabase(const String& ShippedFolder);
    void OpenDatabase();
    void LinkDataSets();
    String UserFile(const Char* Name) const;

    String FUserFolder;
    TCustomerStore FStore;
    TDataSet* FCountries = nullptr;
    TDataSet* FCustomers = nullptr;
    TDataSet* FCustomerOrders = nullptr;
    TDataSet* FOrders = nullptr;
    TDataSet* FCustomerList = nullptr;
    TDataSource* FCustomersSource;
    TDataSource* FCustomerOrdersSource;
    TDataSource* FOrdersSource;
};

} // namespace velmora
