#include <fstream>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/random_access_file.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab::accessdb {
namespace {

constexpr std::size_t kPage = 4096;

std::unique_ptr<MemoryFile> NumberedPages(int count) {
  std::vector<std::uint8_t> bytes(kPage * count);
  for (int page = 0; page < count; ++page) {
    std::fill_n(bytes.begin() + page * kPage, kPage, static_cast<std::uint8_t>(page + 1));
  }
  return std::make_unique<MemoryFile>(std::move(bytes));
}

TEST(PageCache, ReadsWholePagesEvenWhenTheFileReturnsShortReads) {
  FaultInjectingFile file(NumberedPages(3));
  file.LimitReads(100);
  PageCache cache(file, kPage);
  EXPECT_EQ(cache.PageCount(), 3u);
  PageRef page = cache.Get(2);
  EXPECT_EQ(page->bytes.size(), kPage);
  EXPECT_EQ(page->bytes.front(), 3);
  EXPECT_EQ(page->bytes.back(), 3);
}

TEST(PageCache, PageBeyondTheEndIsDamageAndReadFailureIsAnError) {
  FaultInjectingFile file(NumberedPages(2));
  PageCache cache(file, kPage);
  try {
    cache.Get(7);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("The Access file is damaged"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("page 7"), std::string::npos);
  }
  file.FailReadNumber(2);  // counting the failed attempt above as read 1
  EXPECT_THROW(cache.Get(1), Error);
  EXPECT_EQ(cache.Get(1)->bytes[0], 2);  // a later attempt succeeds
}

TEST(PageCache, EvictedPagesStayValidForTheirHolders) {
  MemoryFile file = MemoryFile(NumberedPages(5)->Content());
  PageCache cache(file, kPage, 2);
  PageRef first = cache.Get(0);
  for (PageNumber n = 1; n < 5; ++n)
    cache.Get(n);
  EXPECT_EQ(first->bytes[10], 1);
  EXPECT_NE(cache.Get(0).get(), first.get());  // re-read after eviction
  EXPECT_EQ(cache.Get(0)->bytes[10], 1);
}

TEST(PageCache, Jet4EncodingDecodesEveryPageButTheFirst) {
  const std::uint32_t key = 0x6B39DAC7;
  Jet4PageEncoding encoding(key);
  auto plain = NumberedPages(3);
  std::vector<std::uint8_t> stored = plain->Content();
  for (PageNumber n = 0; n < 3; ++n) {
    encoding.Encode(n, std::span<std::uint8_t>(stored).subspan(n * kPage, kPage));
  }
  EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + kPage, plain->Content().begin()));
  EXPECT_NE(stored[kPage], plain->Content()[kPage]);

  MemoryFile file(stored);
  PageCache cache(file, kPage);
  cache.SetTransform(std::make_unique<Jet4PageEncoding>(key));
  for (PageNumber n = 0; n < 3; ++n) {
    EXPECT_EQ(cache.Get(n)->bytes, std::vector<std::uint8_t>(kPage, n + 1)) << "page " << n;
  }
}

TEST(FaultInjectingFile, FailsTheChosenWrite) {
  FaultInjectingFile file(std::make_unique<MemoryFile>());
  file.FailWriteNumber(2);
  std::vector<std::uint8_t> data(10, 7);
  EXPECT_NO_THROW(file.WriteAt(0, data));
  EXPECT_THROW(file.WriteAt(10, data), Error);
  EXPECT_EQ(file.Size(), 10u);
}

// Pieces of every size, empty ones among them and more than one system call takes, land one
// after the other on disk and in memory alike.
TEST(RandomAccessFile, GatheredWritesPutThePiecesInARow) {
  std::vector<std::vector<std::uint8_t>> pieces;
  std::vector<std::uint8_t> expected(3, 0xFF);  // before the offset, kept
  for (int i = 0; i < 3000; ++i) {
    pieces.emplace_back(static_cast<std::size_t>(i % 7), static_cast<std::uint8_t>(i));
    expected.insert(expected.end(), pieces.back().begin(), pieces.back().end());
  }
  const std::vector<std::span<const std::uint8_t>> spans(pieces.begin(), pieces.end());
  const testing::TempDir folder;
  const std::string path = folder.File("gathered.bin");
  std::ofstream(path, std::ios::binary) << "\xFF\xFF\xFF";
  auto disk = OpenUnlockedDiskFile(path);
  MemoryFile memory(std::vector<std::uint8_t>(3, 0xFF));
  for (RandomAccessFile* file : {disk.get(), static_cast<RandomAccessFile*>(&memory)}) {
    file->WriteGathered(3, spans);
    std::vector<std::uint8_t> back(file->Size());
    file->ReadAt(0, back);
    EXPECT_EQ(back, expected);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
