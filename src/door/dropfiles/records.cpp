// records.cpp -- the fixed binary records of the PCBoard files: reading a
// whole record, writing it back in place, and the fields inside it.
#include "door/dropfiles/dropfiles_internal.h"

namespace door::drop {

// Moves fixed-size records between disk and a byte string and handles the fields inside by byte
// offset. Callers read a whole record, patch a copy of it and write that back at the same offset.
// Disk errors and short reads go to Fail with the caller's ref, while fields past the end read as
// empty or zero.
std::string ReadRecord(platform::Disk& disk, const std::string& path, int64_t offset,
                       size_t size, int ref) {
  std::string bytes;
  int err = disk.ReadAt(path, offset, size, &bytes);
  if (err != platform::fileerr::kOk) Fail(err, ref);
  if (bytes.size() < size) Fail(platform::fileerr::kPastEnd, ref);
  return bytes;
}

void WriteRecord(platform::Disk& disk, const std::string& path, int64_t offset,
                 const std::string& bytes, int ref) {
  int err = disk.WriteAt(OnDisk(disk, path), offset, bytes);
  if (err != platform::fileerr::kOk) Fail(err, ref);
}

std::string Bytes(const std::string& rec, size_t offset, size_t width) {
  return offset < rec.size() ? rec.substr(offset, width) : std::string();
}

std::string Text(const std::string& rec, size_t offset, size_t width) {
  return Trim(ControlsAsBlanks(Bytes(rec, offset, width)));
}

int Byte(const std::string& rec, size_t offset) {
  // Without the unsigned cast a byte above 127 could turn negative and spoil the OR in Int16At.
  return offset < rec.size() ? static_cast<unsigned char>(rec[offset]) : 0;
}

int Int16At(const std::string& rec, size_t offset) {
  // Low byte first; the cast restores the sign, so FF FF gives -1.
  return static_cast<int16_t>(Byte(rec, offset) | Byte(rec, offset + 1) << 8);
}

int32_t Int32At(const std::string& rec, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint32_t>(Byte(rec, offset + i));
  return static_cast<int32_t>(v);
}

void PutText(std::string* rec, size_t offset, size_t width, const std::string& text) {
  std::string field = text.substr(0, width);
  // Exactly width bytes, or replace would shift every later field.
  field.resize(width, ' ');
  if (offset + width <= rec->size()) rec->replace(offset, width, field);
}

void PutByte(std::string* rec, size_t offset, int64_t value) {
  if (offset < rec->size()) (*rec)[offset] = static_cast<char>(value & 0xFF);
}

void PutInt16(std::string* rec, size_t offset, int64_t value) {
  // Only the low 16 bits survive: 40000 is stored as 40 9C and reads back as -25536.
  PutByte(rec, offset, value);
  PutByte(rec, offset + 1, value >> 8);
}

}  // namespace door::drop
