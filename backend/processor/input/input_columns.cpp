#include "input_columns.h"

#include "record_window.h"

namespace tessaly {

Result<InputColumns> readInputColumns(const InputFile& file, const std::string& path, bool txt,
                                      std::shared_ptr<SpareMemory> spare) {
  using R = Result<InputColumns>;
  InputColumns columns;
  if (txt) {
    columns.header = Row{"phone"};
    return R::ok(std::move(columns));
  }
  // Read, not touched through the mapping, whose pages would count as ours through the whole
  // run; its cells looked at where they were read, as the record can be one cell of hundreds
  // of megabytes, and copied only when they are the header.
  RecordWindow reader(file, path, ',', std::move(spare));
  reader.seek(0, 1);
  const CsvReader::Status status = reader.next();
  if (status == CsvReader::Status::Error) return R::fail(reader.error());
  if (status == CsvReader::Status::End) return R::fail(kErrEmptyInput);
  const auto cleaned = cleanHeaderCells(reader.fields());
  if (looksLikeHeader(cleaned)) {
    columns.header = Row(cleaned.begin(), cleaned.end());
    columns.dataOffset = reader.offset();
    columns.dataLine = reader.line();
  } else {
    columns.header = generatedHeaders(cleaned.size());
  }
  return R::ok(std::move(columns));
}

}  // namespace tessaly
