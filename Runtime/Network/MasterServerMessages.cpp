/*
 * Writes and reads the master server's messages on a BitStream, one writer and one reader per
 * layout. A writer puts the message id first and then the fields in a fixed order; its reader
 * gives ReadMessage the expected id and a lambda that takes the same fields back in the same
 * order. Nothing on the wire names a field, so both halves of a pair have to change together. Row
 * updates and reply tables share the cell helpers at the top, which choose the layout by cell
 * type. Readers fill their output as they go, so it may be half filled when they return false.
 */
#include "Runtime/Network/MasterServerMessages.h"

#include "Platform/NetworkKit/StringCompressor.h"
#include "Runtime/Network/NetworkMessageReading.h"
#include "Runtime/Network/NetworkWireValues.h"

#include <cstring>

namespace
{
// The string compressor's limits count the terminator.
const size_t kTableNameLimit = 33;
// With the terminator counted, an update's column name has room for 64 characters and a reply's
// for 32.
const size_t kColumnNameLimit = 65;
const size_t kReplyColumnNameLimit = 33;
const size_t kCellTextLimit = 65536;
// These caps are applied by the readers alone, on top of the comparison with the unread bits.
const UInt32 kMaxColumns = 10000;
const UInt32 kMaxRows = 100000;
const UInt32 kMaxBinaryLength = 10000000;
// The least a string costs on the wire: its 32-bit code-bit count.
const size_t kMinimumStringBits = 32;

void WriteHeader(BitStream& stream, UInt8 id)
{
    stream.WriteUInt8(id);
    stream.WriteBytes(kMasterServerProtocolHeader, sizeof(kMasterServerProtocolHeader));
}

bool ReadHeader(BitStream& stream)
{
    // The three bytes have to be present, but their values are not compared with anything.
    UInt8 header[sizeof(kMasterServerProtocolHeader)];
    return stream.ReadBytes(header, sizeof(header));
}

bool ReadText(BitStream& stream, std::string& text, size_t limit)
{
    // The buffer has the full limit whatever the string's real length, so a 5-character cell text
    // still takes 65536 bytes during the call.
    std::vector<char> buffer(limit);
    if (!DecodeString(buffer.data(), limit, stream))
        return false;
    // Reached only after a successful decode, so a failed one leaves the caller's text as it was.
    text = buffer.data();
    return true;
}

void PadToByte(BitStream& stream)
{
    // With 37 bits used, 37 % 8 is 5 and 3 zero bits bring the stream to 40. The test is needed
    // because an aligned stream would otherwise get 8 bits that SkipToByte does not skip.
    if (stream.GetNumberOfBitsUsed() % 8 != 0)
        stream.WriteBits(0, int(8 - stream.GetNumberOfBitsUsed() % 8));
}

bool SkipToByte(BitStream& stream)
{
    // Mirrors PadToByte from the read side: at offset 37 it skips 3 bits, at 40 none. The two
    // agree only while a message starts at the same position within a byte in both streams.
    return stream.GetReadOffset() % 8 == 0 || stream.SkipBits(8 - stream.GetReadOffset() % 8);
}

void WriteCellValue(BitStream& stream, UInt8 type, const DatabaseCell& cell)
{
    // The type alone decides which member of the cell is sent; the other members are ignored even
    // if they are set.
    switch (type)
    {
    case kCellNumeric:
    {
        UInt64 bits;
        // Copies the bit pattern instead of converting the value, so 2.5 does not become 2. Going
        // through memcpy also keeps within the language's aliasing rules.
        std::memcpy(&bits, &cell.number, sizeof(bits));
        stream.WriteUInt64(bits);
        break;
    }
    case kCellString:
        EncodeString(cell.text, kCellTextLimit, stream);
        break;
    case kCellBinary:
        // The length goes before the padding, and ReadCellValue depends on that order: it reads
        // the length, skips to the byte boundary and then takes the bytes.
        stream.WriteUInt32(UInt32(cell.bytes.size()));
        PadToByte(stream);
        stream.WriteBytes(cell.bytes.data(), cell.bytes.size());
        break;
    // Takes kCellPointer and any type without a case of its own, whereas ReadCellValue accepts
    // kCellPointer by name and refuses the rest.
    default:
        stream.WriteUInt32(cell.pointer);
        break;
    }
}

bool ReadCellValue(BitStream& stream, UInt8 type, DatabaseCell& cell)
{
    switch (type)
    {
    case kCellNumeric:
    {
        UInt64 bits = 0;
        if (!stream.ReadUInt64(bits))
            return false;
        std::memcpy(&cell.number, &bits, sizeof(bits));
        return true;
    }
    case kCellString:
        return ReadText(stream, cell.text, kCellTextLimit);
    case kCellBinary:
    {
        UInt32 length = 0;
        // The padding is skipped before the unread bits are compared, so that only bits usable for
        // the payload count: a length of 5 needs 40 bits left after the skip. The resize below
        // comes after these checks so that a false length cannot cause a large allocation.
        if (!stream.ReadUInt32(length) || length > kMaxBinaryLength || !SkipToByte(stream) ||
            size_t(length) * 8 > stream.GetNumberOfUnreadBits())
            return false;
        cell.bytes.resize(length);
        return stream.ReadBytes(cell.bytes.data(), length);
    }
    case kCellPointer:
        return stream.ReadUInt32(cell.pointer);
    default:
        return false;
    }
}

// One cell of a row update or of a table row: the empty bit, then the value when present.
void WriteCell(BitStream& stream, UInt8 type, const DatabaseCell& cell)
{
    stream.WriteBool(cell.empty);
    if (!cell.empty)
        WriteCellValue(stream, type, cell);
}

bool ReadCell(BitStream& stream, UInt8 type, DatabaseCell& cell)
{
    // An empty cell ends after its one bit; its type is not looked at and its value members keep
    // what they held.
    return stream.ReadBool(cell.empty) && (cell.empty || ReadCellValue(stream, type, cell));
}
} // namespace

void WriteDatabaseQuery(BitStream& stream, const std::string& gameType)
{
    WriteHeader(stream, kMsgDatabaseQuery);
    EncodeString(gameType, kTableNameLimit, stream);
    stream.WriteBool(false); // no password
    stream.WriteUInt8(0);    // every column
    stream.WriteUInt8(0);    // no filters
    stream.WriteUInt8(0);    // every row
}

bool ReadDatabaseQuery(BitStream& stream, std::string& gameType)
{
    return ReadMessage(stream, kMsgDatabaseQuery,
                       [&]
                       {
                           // Only the game type is handed back. The password flag and the three
                           // counts are read so that a message cut short before its end is
                           // refused.
                           bool password = false;
                           UInt8 columns = 0, filters = 0, rows = 0;
                           return ReadHeader(stream) && ReadText(stream, gameType, kTableNameLimit) &&
                                  stream.ReadBool(password) && stream.ReadUInt8(columns) &&
                                  stream.ReadUInt8(filters) && stream.ReadUInt8(rows);
                       });
}

void WriteDatabaseRowUpdate(BitStream& stream, const DatabaseRowUpdate& update)
{
    WriteHeader(stream, kMsgDatabaseUpdateRow);
    EncodeString(update.gameType, kTableNameLimit, stream);
    stream.WriteBool(false); // no password
    stream.WriteUInt8(1);    // update mode
    // The flag tells the reader whether 32 identifier bits follow; without it the cell count would
    // be read from the wrong place.
    stream.WriteBool(update.hasIdentifier);
    if (update.hasIdentifier)
        stream.WriteUInt32(update.identifier);
    // The count has a single byte, so callers must keep an update to at most 255 cells.
    stream.WriteUInt8(UInt8(update.cells.size()));
    for (const DatabaseCellUpdate& cell : update.cells)
    {
        EncodeString(cell.columnName, kColumnNameLimit, stream);
        // The type has to precede the value, because ReadCell needs it to know how many bits to
        // take and how to read them.
        stream.WriteUInt8(cell.type);
        WriteCell(stream, cell.type, cell.value);
    }
}

bool ReadDatabaseRowUpdate(BitStream& stream, DatabaseRowUpdate& update)
{
    return ReadMessage(stream, kMsgDatabaseUpdateRow,
                       [&]
                       {
                           bool password = false;
                           UInt8 mode = 0, count = 0;
                           if (!ReadHeader(stream) || !ReadText(stream, update.gameType, kTableNameLimit) ||
                               !stream.ReadBool(password) || !stream.ReadUInt8(mode) ||
                               !stream.ReadBool(update.hasIdentifier) ||
                               (update.hasIdentifier && !stream.ReadUInt32(update.identifier)) ||
                               !stream.ReadUInt8(count))
                               return false;
                           // Replaces cells left from an earlier read. The one-byte count keeps
                           // this to 255 entries.
                           update.cells.assign(count, DatabaseCellUpdate());
                           for (DatabaseCellUpdate& cell : update.cells)
                               if (!ReadText(stream, cell.columnName, kColumnNameLimit) ||
                                   !stream.ReadUInt8(cell.type) || !ReadCell(stream, cell.type, cell.value))
                                   return false;
                           return true;
                       });
}

void WriteDatabaseRemoveRow(BitStream& stream, const std::string& gameType, UInt32 identifier)
{
    // This message has no protocol header, unlike the query and the row update. A ReadHeader in
    // its reader would swallow the first 24 bits of the game type.
    stream.WriteUInt8(kMsgDatabaseRemoveRow);
    EncodeString(gameType, kTableNameLimit, stream);
    stream.WriteBool(false); // no password
    stream.WriteUInt32(identifier);
}

bool ReadDatabaseRemoveRow(BitStream& stream, std::string& gameType, UInt32& identifier)
{
    return ReadMessage(stream, kMsgDatabaseRemoveRow,
                       [&]
                       {
                           bool password = false;
                           return ReadText(stream, gameType, kTableNameLimit) && stream.ReadBool(password) &&
                                  stream.ReadUInt32(identifier);
                       });
}

void WriteDatabaseQueryReply(BitStream& stream, const DatabaseTable& table)
{
    stream.WriteUInt8(kMsgDatabaseQueryReply);
    // The columns come before the rows because cells carry no type of their own; the reader looks
    // it up by column index.
    stream.WriteUInt32(UInt32(table.columns.size()));
    for (const DatabaseTable::Column& column : table.columns)
    {
        EncodeString(column.name, kReplyColumnNameLimit, stream);
        stream.WriteUInt8(column.type);
    }
    stream.WriteUInt32(UInt32(table.rows.size()));
    for (const DatabaseTable::Row& row : table.rows)
    {
        stream.WriteUInt32(row.identifier);
        stream.WriteUInt32(UInt32(row.cells.size()));
        for (const auto& [column, cell] : row.cells)
        {
            // Each cell names its column, so a row may leave columns out or list them in another
            // order.
            stream.WriteUInt32(column);
            // An index past the column list has no type to look up and is written as numeric,
            // which keeps the access in bounds. ReadDatabaseQueryReply refuses such an index.
            WriteCell(stream,
                      column < table.columns.size() ? table.columns[column].type : UInt8(kCellNumeric), cell);
        }
    }
}

bool ReadDatabaseQueryReply(BitStream& stream, DatabaseTable& table)
{
    return ReadMessage(stream, kMsgDatabaseQueryReply,
                       [&]
                       {
                           UInt32 columnCount = 0, rowCount = 0;
                           // A column costs a string and a byte, a row two counts, a cell an index and a bit.
                           if (!stream.ReadUInt32(columnCount) || columnCount > kMaxColumns ||
                               columnCount > stream.GetNumberOfUnreadBits() / (kMinimumStringBits + 8))
                               return false;
                           // By the check above, 400 unread bits allow at most 10 columns of 40
                           // bits each.
                           table.columns.assign(columnCount, DatabaseTable::Column());
                           // Unknown types are refused here, so the rows below can pass a column's
                           // type to ReadCell without testing it again.
                           for (DatabaseTable::Column& column : table.columns)
                               if (!ReadText(stream, column.name, kReplyColumnNameLimit) ||
                                   !stream.ReadUInt8(column.type) || column.type > kCellPointer)
                                   return false;
                           // Measured anew against what the columns left over: 640 unread bits
                           // allow at most 10 rows.
                           if (!stream.ReadUInt32(rowCount) || rowCount > kMaxRows ||
                               rowCount > stream.GetNumberOfUnreadBits() / 64)
                               return false;
                           table.rows.assign(rowCount, DatabaseTable::Row());
                           for (DatabaseTable::Row& row : table.rows)
                           {
                               UInt32 cellCount = 0;
                               // Cells have no fixed cap; the unread bits alone limit them, so 330
                               // bits allow at most 10 cells.
                               if (!stream.ReadUInt32(row.identifier) || !stream.ReadUInt32(cellCount) ||
                                   cellCount > stream.GetNumberOfUnreadBits() / 33)
                                   return false;
                               row.cells.assign(cellCount, {0, DatabaseCell()});
                               // The index is compared with columnCount before it is used on
                               // table.columns, so the order of these conditions matters. The same
                               // column may occur twice in a row; both cells are kept.
                               for (auto& [column, cell] : row.cells)
                                   if (!stream.ReadUInt32(column) || column >= columnCount ||
                                       !ReadCell(stream, table.columns[column].type, cell))
                                       return false;
                           }
                           return true;
                       });
}

void WriteMasterServerIdentifier(BitStream& stream, UInt32 identifier)
{
    stream.WriteUInt8(kMsgMasterServerIdentifier);
    stream.WriteUInt32(identifier);
}

bool ReadMasterServerIdentifier(BitStream& stream, UInt32& identifier)
{
    return ReadMessage(stream, kMsgMasterServerIdentifier, [&] { return stream.ReadUInt32(identifier); });
}

void WriteMasterServerRedirect(BitStream& stream, const SystemAddress& masterServer,
                               const SystemAddress& facilitator)
{
    stream.WriteUInt8(kMsgMasterServerRedirect);
    WriteSystemAddress(stream, masterServer);
    WriteSystemAddress(stream, facilitator);
}

bool ReadMasterServerRedirect(BitStream& stream, SystemAddress& masterServer, SystemAddress& facilitator)
{
    // The master server's address is read first. If the facilitator's then fails, the first output
    // has already been filled, so callers should use neither unless the result is true.
    return ReadMessage(
        stream, kMsgMasterServerRedirect,
        [&] { return ReadSystemAddress(stream, masterServer) && ReadSystemAddress(stream, facilitator); });
}

void WriteMasterServerText(BitStream& stream, const std::string& text)
{
    stream.WriteUInt8(kMsgMasterServerText);
    // The announced length includes the terminator: "abc" announces 4 and sends 4 bytes.
    stream.WriteSInt32(SInt32(text.size() + 1));
    stream.WriteBytes(text.c_str(), text.size() + 1);
}

bool ReadMasterServerText(BitStream& stream, std::string& text)
{
    return ReadMessage(stream, kMsgMasterServerText,
                       [&]
                       {
                           SInt32 length = 0;
                           // A negative length is refused before the cast to size_t, which would
                           // turn it into a huge number.
                           if (!stream.ReadSInt32(length) || length < 0 ||
                               size_t(length) * 8 > stream.GetNumberOfUnreadBits())
                               return false;
                           // One zero byte more than announced ends the text even if the sender
                           // left its terminator out. A length of 0 gives an empty string.
                           std::vector<char> bytes(size_t(length) + 1, 0);
                           if (!stream.ReadBytes(bytes.data(), size_t(length)))
                               return false;
                           text = bytes.data();
                           return true;
                       });
}
