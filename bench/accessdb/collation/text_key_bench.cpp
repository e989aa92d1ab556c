// Text index keys per second: short plain names, names with accents and apostrophes, and
// 255-unit values, in both sort orders.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "accessdb/collation/text_key.h"

namespace vellutab::accessdb {
namespace {

std::vector<std::u16string> Names(int kind) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 1000; ++i) {
    std::u16string number;
    for (int n = i; n > 0; n /= 10)
      number.insert(number.begin(), static_cast<char16_t>(u'0' + n % 10));
    switch (kind) {
      case 0:
        names.push_back(u"Customer name " + number);
        break;
      case 1:
        names.push_back(u"O'Br\u00e9on-M\u00fcller " + number);
        break;
      default:
        names.push_back(std::u16string(250, u'x') + number);
        break;
    }
  }
  return names;
}

void BM_TextKey(benchmark::State& state) {
  auto order = static_cast<SortOrder>(state.range(0));
  auto names = Names(static_cast<int>(state.range(1)));
  std::vector<std::uint8_t> key;
  std::size_t i = 0;
  for (auto _ : state) {
    key.clear();
    AppendTextKey(key, names[i++ % names.size()], order, false);
    benchmark::DoNotOptimize(key.data());
  }
  state.SetItemsProcessed(state.iterations());
}
// Arguments: sort order (0 General Legacy, 1 General), text (0 plain, 1 accents and
// unprintables, 2 long).
BENCHMARK(BM_TextKey)->ArgsProduct({{0, 1}, {0, 1, 2}});

}  // namespace
}  // namespace vellutab::accessdb
