// The file input layer: byte order, the end-of-file value, writers, and reopening at a position.
#include "tests/loaders/builders.h"

namespace {

class FileIoTest : public LoaderTest {};

TEST_F(FileIoTest, ReadersTakeByteOrderAndStopAtTheEnd) {
  write_file("numbers.bin", Bytes().raw("\x12\x34\x56\x78").fill(4, 0xFF).u8(0xAB).b);
  PACKFILE *f = open_file("numbers.bin", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_be16(f), 0x1234);
  EXPECT_EQ(read_le16(f), 0x7856);
  EXPECT_EQ(read_le32(f), -1);  // all bits set reads like the end of the file
  EXPECT_EQ(read_be16(f), -1);  // one byte left: the field is incomplete
  EXPECT_EQ(read_byte(f), -1);
  close_file(f);

  f = open_file("numbers.bin", "rb");
  EXPECT_EQ(read_be32(f), 0x12345678);
  close_file(f);
}

TEST_F(FileIoTest, WritersRoundTripThroughReaders) {
  PACKFILE *f = open_file("written.bin", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(write_byte(f, 0x7F), 0x7F);
  EXPECT_EQ(write_le16(f, 0xBEEF), 0xBEEF);
  EXPECT_EQ(write_le32(f, 0x01020304), 0x01020304);
  EXPECT_EQ(write_block("xy", 2, f), 2);
  close_file(f);
  EXPECT_EQ(read_file("written.bin"),
            (std::vector<uint8_t>{0x7F, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 'x', 'y'}));
}

TEST_F(FileIoTest, ReopenAtReachesAbsolutePositionsAndReportsAMissingFile) {
  write_file("reopen.bin", Bytes().raw("abcdefgh").b);
  PACKFILE *f = open_file("reopen.bin", "rb");
  read_byte(f);
  EXPECT_EQ(reopen_at(&f, "reopen.bin", 5), 0);
  EXPECT_EQ(read_byte(f), 'f');
  EXPECT_EQ(reopen_at(&f, "reopen.bin", 1), 0);
  EXPECT_EQ(read_byte(f), 'b');
  EXPECT_EQ(reopen_at(&f, "no-such-file.bin", 0), -1);
  EXPECT_EQ(f, nullptr);
}

}  // namespace
