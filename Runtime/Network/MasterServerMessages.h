#pragma once
// The master server's messages: the lightweight-database client's queries and row updates, the table
// a query is answered with, and the master server's own identifier, redirect and text messages. One
// writer and one checked reader per layout; readers check every count and length against the bits
// left before they allocate.

#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/SystemAddress.h"

#include <string>
#include <vector>

enum MasterServerMessageID
{
    kMsgDatabaseQuery = 75,
    kMsgDatabaseUpdateRow = 76,
    kMsgDatabaseRemoveRow = 77,
    kMsgDatabaseQueryReply = 78,
    kMsgDatabaseUnknownTable = 79,
    kMsgDatabaseIncorrectPassword = 80,
    kMsgMasterServerIdentifier = 200,
    kMsgMasterServerRedirect = 201,
    kMsgMasterServerText = 202
};

enum DatabaseCellType
{
    kCellNumeric = 0,
    kCellString = 1,
    kCellBinary = 2,
    kCellPointer = 3
};

// The cells of a query reply's row by position: 0 to 3 are the master server's own, then the host's
// "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port",
// its GUID text and "Comment".
const int kHostRowCellCount = 13;
const int kFirstHostCell = 4;
const UInt8 kHostRowCellTypes[kHostRowCellCount] = {
    kCellNumeric, kCellNumeric, kCellNumeric, kCellNumeric, kCellNumeric, kCellString, kCellNumeric,
    kCellNumeric, kCellNumeric, kCellBinary,  kCellNumeric, kCellString,  kCellString};

// Sent after the identifier of the query and update messages.
const UInt8 kMasterServerProtocolHeader[3] = {2, 0, 0};

struct DatabaseCell
{
    bool empty = false;
    double number = 0.0;
    std::string text;
    std::vector<UInt8> bytes;
    UInt32 pointer = 0;
};

struct DatabaseCellUpdate
{
    std::string columnName;
    UInt8 type = kCellNumeric;
    DatabaseCell value;
};

struct DatabaseTable
{
    struct Column
    {
        std::string name;
        UInt8 type = kCellNumeric;
    };
    struct Row
    {
        UInt32 identifier = 0;
        std::vector<std::pair<UInt32, DatabaseCell>> cells; // column index, value
    };
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// 75: the rows of the game type's table.
void WriteDatabaseQuery(BitStream& stream, const std::string& gameType);
bool ReadDatabaseQuery(BitStream& stream, std::string& gameType);

// 76: a host's row, new (no identifier) or replacing the row of that identifier.
struct DatabaseRowUpdate
{
    std::string gameType;
    bool hasIdentifier = false;
    UInt32 identifier = 0;
    std::vector<DatabaseCellUpdate> cells;
};
void WriteDatabaseRowUpdate(BitStream& stream, const DatabaseRowUpdate& update);
bool ReadDatabaseRowUpdate(BitStream& stream, DatabaseRowUpdate& update);

// 77: withdraws a row.
void WriteDatabaseRemoveRow(BitStream& stream, const std::string& gameType, UInt32 identifier);
bool ReadDatabaseRemoveRow(BitStream& stream, std::string& gameType, UInt32& identifier);

// 78: the table answering a query.
void WriteDatabaseQueryReply(BitStream& stream, const DatabaseTable& table);
bool ReadDatabaseQueryReply(BitStream& stream, DatabaseTable& table);

// 200: the row identifier of a registered host.
void WriteMasterServerIdentifier(BitStream& stream, UInt32 identifier);
bool ReadMasterServerIdentifier(BitStream& stream, UInt32& identifier);
// 201: the master server and NAT facilitator to use from now on.
void WriteMasterServerRedirect(BitStream& stream, const SystemAddress& masterServer,
                               const SystemAddress& facilitator);
bool ReadMasterServerRedirect(BitStream& stream, SystemAddress& masterServer, SystemAddress& facilitator);
// 202: a text for the log (the announced bytes, the last a terminating zero).
void WriteMasterServerText(BitStream& stream, const std::string& text);
// False for a length past the packet; the text ends at its first zero.
bool ReadMasterServerText(BitStream& stream, std::string& text);
