/*
 * Builds the user's reference table from the chosen reports and the data files that came with the
 * program, and puts it in the place of the earlier one. The inputs are opened first, then the
 * table is built as text in memory and read back as a test, and only then is the disk written to.
 * The text goes to a partial file that is renamed over the old table as the last step, so a
 * failure before that leaves the old one as it was.
 */
#include "table_update.h"

#include <cerrno>
#include <new>

#include "export_paths.h"
#include "geocoder_places_file.h"
#include "input_file.h"
#include "local_processor.h"
#include "platform.h"
#include "reference_database.h"
#include "reports.h"
#include "table_builder.h"

namespace tessaly {
namespace {

constexpr const char* kNotUpdated = "，号码数据未更新";

Result<std::unique_ptr<InputFile>> openReport(const std::string& path, const char* what) {
  using R = Result<std::unique_ptr<InputFile>>;
  // An empty path means nothing was chosen, so the text asks for a file instead of reporting a
  // read error.
  if (path.empty()) return R::fail(std::string("请选择") + what + kNotUpdated);
  auto file = InputFile::open(path);
  if (!file) return R::fail("无法读取" + std::string(what) + " " + path + "（" + file.error + "）" + kNotUpdated);
  return file;
}

// A file of data/ that came with the program.
Result<std::unique_ptr<InputFile>> openBundled(const char* name, const char* what) {
  using R = Result<std::unique_ptr<InputFile>>;
  const std::string path = bundledDataFile(name);
  if (path.empty()) return R::fail(std::string("找不到随附的") + what + " " + name + kNotUpdated);
  auto file = InputFile::open(path);
  if (!file) return R::fail(file.error + kNotUpdated);
  return file;
}

MaybeError writeFile(const std::string& path, const std::string& text) {
  platform::OutputFile file;
  int errnum = file.open(path);
  // The first step that fails skips the rest, and its error number is the one reported; success
  // needs finish to succeed too.
  if (!errnum) errnum = file.write(text.data(), text.size());
  if (!errnum) errnum = file.finish();
  if (errnum) return systemError("write", path, errnum);
  return std::nullopt;
}

}  // namespace

Result<TableUpdate> writeUserTable(const ReferenceUpdateRequest& request, const std::string& userFolder,
                                   const std::string& dateInUse) {
  using R = Result<TableUpdate>;
  if (userFolder.empty()) return R::fail(std::string("系统没有提供用户数据文件夹") + kNotUpdated);
  auto nanpa = openReport(request.NanpaZip, " NANPA 的已用号码段报告");
  if (!nanpa) return R::fail(nanpa.error);
  auto cnac = openReport(request.CnacCsv, " CNAC 的号码状态报告");
  if (!cnac) return R::fail(cnac.error);
  // Without the user's area-code report the one that came with the program gives the zones:
  // area codes and their zones change seldom.
  const std::string areaCodesPath = request.NpaReport.empty() ? bundledDataFile(kAreaCodeFile) : request.NpaReport;
  // Caught before openReport, which would take the empty path for a file the user had not chosen
  // and ask for one.
  if (areaCodesPath.empty()) return R::fail(std::string("找不到随附的区号报告 ") + kAreaCodeFile + kNotUpdated);
  auto areaCodes = openReport(areaCodesPath, " NANPA 的区号报告");
  if (!areaCodes) return R::fail(areaCodes.error);
  auto places = openBundled(kPlacesFile, "号码段地点数据");
  if (!places) return R::fail(places.error);
  auto zonePlaces = openBundled(kZonePlacesFile, "时区地点数据");
  if (!zonePlaces) return R::fail(zonePlaces.error);

  // The errors name each file as the user knows it.
  std::string text, date;
  try {
    const Table table = tableFromReports(
        readPlaces((*places.value)->data()), (*nanpa.value)->data(), fileNameOf(request.NanpaZip), (*cnac.value)->data(),
        fileNameOf(request.CnacCsv), (*areaCodes.value)->data(), fileNameOf(areaCodesPath),
        readZonePlaces((*zonePlaces.value)->data()));
    date = table.date;
    // Equal dates pass, so the same reports can be used again; an empty dateInUse skips the check.
    // The dates are compared as text.
    if (!dateInUse.empty() && date < dateInUse) {
      return R::fail("所选报告的日期（" + date + "）早于正在使用的号码数据（" + dateInUse + "）" + kNotUpdated);
    }
    text = tableText(table);
  } catch (const LayoutError& error) {
    return R::fail(error.what() + std::string(kNotUpdated));
  } catch (const std::bad_alloc&) {
    return R::fail(std::string("内存不足") + kNotUpdated);
  } catch (const std::exception& error) {
    return R::fail(error.what() + std::string(kNotUpdated));
  }
  // What the program will read back is checked before anything is replaced.
  ReferenceTable check;
  if (auto error = readReferenceTable(text, check)) return R::fail("生成的号码表无法读取（" + *error + "）" + kNotUpdated);

  // Made only once the table has passed, so rejected reports leave no new folder behind.
  if (auto error = makeDirectories(userFolder)) return R::fail("无法写入号码数据（" + *error + "）" + kNotUpdated);
  const std::string path = userTablePath(userFolder);
  // In the same folder as the table, so the rename stays within one file system.
  const std::string partial = path + ".partial";
  if (auto error = writeFile(partial, text)) {
    // Removes the half-written copy; the table at path has not been touched yet.
    platform::removeFile(partial);
    return R::fail("无法写入号码数据（" + *error + "）" + kNotUpdated);
  }
  if (const int errnum = platform::replaceFile(partial, path)) {
    platform::removeFile(partial);
    return R::fail("无法写入号码数据（" + systemError("rename", path, errnum) + "）" + kNotUpdated);
  }
  return R::ok(TableUpdate{path, date});
}

}  // namespace tessaly
