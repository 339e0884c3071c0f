/*
 * Builds the bytes of a new database without records from a schema and writes them to a file.
 * BuildDatabaseImage sizes one buffer for the leading area and a fixed-size header per table, then
 * fills in signature, options, directory and headers, throwing EDatabaseError when the schema does
 * not fit the layout. Names pass through PutName into slots of fixed width. CreateDatabaseFile
 * opens the file after the image is complete, so a refused schema leaves an existing file
 * untouched.
 */
#include "db/create/db_create.h"

#include <cstdio>
#include <cstring>

#include "base/byte_order.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "db/file_io.h"
#include "db/modules/data_process.h"
#include "db/modules/hashes.h"

namespace qv {

namespace {

// The length limit counts code page 936 bytes, not characters or UTF-8 bytes: 16 Chinese
// characters take 32 bytes and fit, 17 take 34 and are refused. The rest of the slot is zeroed.
void PutName(uint8_t* p, const std::string& utf8, const char* what) {
  std::optional<std::string> bytes = Utf8ToCp936(utf8);
  if (!bytes)
    throw EDatabaseError(std::string(what) + " name '" + utf8 +
                         "' has characters outside code page 936");
  if (bytes->size() > size_t(fmt::kMaxNameChars))
    throw EDatabaseError(std::string(what) + " name '" + utf8 + "' is longer than 32 bytes");
  std::memset(p, 0, fmt::kNameSize);
  std::memcpy(p, bytes->data(), bytes->size());
}

}  // namespace

TBytes BuildDatabaseImage(const TDatabaseSchema& schema) {
  // Checked before anything is written, because the count sizes the image and sets how many
  // position slots of the directory are used.
  if (schema.Tables.size() > size_t(fmt::kMaxTables)) throw EDatabaseError("Too many tables");
  const size_t headerBytes = schema.Tables.size() * size_t(fmt::kTableHeaderSize);
  // Zero filling matters: options that are off and unused table, field and index entries are not
  // written later and stay 0.
  TBytes img(size_t(fmt::kFirstFreePos) + headerBytes, 0);

  // Signature and version.
  std::memcpy(img.data(), fmt::kSignature, std::strlen(fmt::kSignature));
  // A version that fills its field exactly is accepted, and then no zero byte follows it within
  // the field.
  if (schema.Version.size() > size_t(fmt::kVersionSize))
    throw EDatabaseError("Version text too long");
  std::memcpy(img.data() + fmt::kSignatureSize, schema.Version.data(), schema.Version.size());

  // Options block.
  uint8_t* opt = img.data() + fmt::kOptionsPos;
  if (schema.Compressed) {
    if (CompressRegistry().Find(schema.CompressAlgo) < 0)
      throw EDatabaseError(FormatMsg(msg::kCompressModuleNotFound, schema.CompressAlgo));
    opt[fmt::kOptCompressed] = 1;
    PutName(opt + fmt::kOptCompressName, schema.CompressAlgo, "Compression module");
  }
  if (schema.Encrypted) {
    if (EncryptRegistry().Find(schema.EncryptAlgo) < 0)
      throw EDatabaseError(FormatMsg(msg::kEncryptModuleNotFound, schema.EncryptAlgo));
    if (schema.CipherMode > 4) throw EDatabaseError("Cipher mode must be 0 to 4");
    opt[fmt::kOptEncrypted] = 1;
    opt[fmt::kOptCipherMode] = schema.CipherMode;
    PutName(opt + fmt::kOptEncryptName, schema.EncryptAlgo, "Encryption module");
    // The key is made from the password's code page 936 bytes; a character without a
    // form there would silently weaken it, so such a password is refused.
    std::optional<std::string> password = Utf8ToCp936(schema.Password);
    if (!password)
      throw EDatabaseError("The password has characters that code page 936 cannot hold");
    std::string digest = PasswordDigestText(*password);
    // Unlike the version, the digest must be shorter than its field, so at least one zero byte
    // ends it.
    if (digest.size() >= size_t(fmt::kOptPasswordDigestSize))
      throw EDatabaseError("Digest too long");
    std::memcpy(opt + fmt::kOptPasswordDigest, digest.data(), digest.size());
  }
  if (schema.VerifyWrites) opt[fmt::kOptVerifyWrites] = 1;

  // Directory and table headers, one after the other from the first free position.
  uint8_t* dir = img.data() + fmt::kDirectoryPos;
  StoreLE32(dir + fmt::kDirTableCount, uint32_t(schema.Tables.size()));
  for (size_t t = 0; t < schema.Tables.size(); ++t) {
    const TTableSpec& ts = schema.Tables[t];
    const int64_t pos = fmt::kFirstFreePos + int64_t(t) * fmt::kTableHeaderSize;
    StoreLE32(dir + fmt::kDirPositions + 4 * t, uint32_t(pos));
    uint8_t* h = img.data() + pos;
    PutName(h + fmt::kThName, ts.Name, "Table");
    // Comparing with the earlier tables is enough: table 2 is checked against 0 and 1, so each
    // pair is met once.
    for (size_t u = 0; u < t; ++u)
      if (SameText(schema.Tables[u].Name, ts.Name))
        throw EDatabaseError("Duplicate table name '" + ts.Name + "'");
    // Both limits are checked before the loops below, which compute entry addresses from the index
    // and would otherwise write past the room for them.
    if (ts.Fields.size() > size_t(fmt::kMaxFields))
      throw EDatabaseError("Too many fields in " + ts.Name);
    if (ts.Indexes.size() > size_t(fmt::kMaxIndexes))
      throw EDatabaseError("Too many indexes in " + ts.Name);
    StoreLE32(h + fmt::kThFieldCount, uint32_t(ts.Fields.size()));
    for (size_t f = 0; f < ts.Fields.size(); ++f) {
      const TFieldSpec& fs = ts.Fields[f];
      if (FieldStoredWidth(fs.FieldType, fs.Size) < 0)
        throw EDatabaseError("Unsupported field type " + std::to_string(fs.FieldType) + " of " +
                             fs.Name);
      for (size_t g = 0; g < f; ++g)
        if (SameText(ts.Fields[g].Name, fs.Name))
          throw EDatabaseError("Duplicate field name '" + fs.Name + "'");
      uint8_t* e = h + fmt::kThFields + f * fmt::kFieldEntrySize;
      PutName(e + fmt::kFeName, fs.Name, "Field");
      e[fmt::kFeType] = uint8_t(fs.FieldType);
      // The size is kept for string types only; another type given a size of 10 stores 0.
      StoreLE32(e + fmt::kFeSize, uint32_t(IsStringType(fs.FieldType) ? fs.Size : 0));
      e[fmt::kFeProcessMode] = fs.ProcessMode;
    }
    StoreLE32(h + fmt::kThIndexCount, uint32_t(ts.Indexes.size()));
    for (size_t i = 0; i < ts.Indexes.size(); ++i) {
      const TIndexSpec& is = ts.Indexes[i];
      uint8_t* e = h + fmt::kThIndexes + i * fmt::kIndexEntrySize;
      PutName(e + fmt::kIeName, is.Name, "Index");
      e[fmt::kIeOptions] = is.Options;
      if (is.Fields.empty() || is.Fields.size() > size_t(fmt::kMaxKeyFields))
        throw EDatabaseError("Index " + is.Name + " needs 1 to 8 key fields");
      // All key slots are written, since 0 is a valid field number and cannot mark an unused one.
      // An index on fields 2 and 0 stores 2, 0 and then -1 in the remaining slots.
      for (int k = 0; k < fmt::kMaxKeyFields; ++k) {
        int32_t fno = -1;
        if (size_t(k) < is.Fields.size()) {
          // Key fields are given by name and stored as positions in the table's field list;
          // duplicate names were refused above, so the match is unambiguous.
          for (size_t f = 0; f < ts.Fields.size(); ++f)
            if (SameText(ts.Fields[f].Name, is.Fields[size_t(k)])) fno = int32_t(f);
          if (fno < 0)
            throw EDatabaseError("Index " + is.Name + ": no field " + is.Fields[size_t(k)]);
        }
        StoreLE32(e + fmt::kIeKeyFields + 4 * k, uint32_t(fno));
      }
    }
  }
  return img;
}

void CreateDatabaseFile(const std::string& path, const TDatabaseSchema& schema) {
  TBytes img = BuildDatabaseImage(schema);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw EDatabaseError(FormatMsg(msg::kCannotOpenFile, path));
  bool ok = std::fwrite(img.data(), 1, img.size(), f) == img.size();
  // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands first in
  // the condition so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw EDatabaseError(msg::kStreamWriteError);
}

}  // namespace qv
