/*
 * Builds the status-bar and log texts of uploads and downloads by joining fixed Chinese fragments
 * with names, counts and sizes in a set order. Counts pass through number, which hands them to
 * text::formatInteger. Upload sizes pass through text::kilobytesRounded, while download sizes
 * arrive already formatted as text. No function keeps state.
 */
#include "transfer/transfer_texts.h"

#include "platform/text/number_format.h"

namespace lumaro::transfer {

namespace {

// Takes int counts widened to 64 bits, so one formatter serves every count.
std::string number(std::int64_t value) {
    return text::formatInteger(value);
}

// std::string_view has no operator+, so the first part becomes a std::string here, and callers can
// then keep appending with +.
std::string joined(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}

}  // namespace

std::string uploadingText(std::string_view name, std::int64_t sizeBytes) {
    return joined("正在上传：", name) + "    大小：" + text::kilobytesRounded(sizeBytes) + "Kb";
}

std::string uploadedCountText(int uploaded) {
    return "已上传文件：" + number(uploaded) + "个";
}

std::string uploadSummaryText(int uploaded, int failed) {
    return "上传数：" + number(uploaded) + "  失败数：" + number(failed);
}

std::string uploadSucceededLine(std::string_view name) {
    return joined(name, "”    上传成功");
}

std::string uploadFailedLine(std::string_view name) {
    return joined(name, "    上传失败");
}

std::string createDirectoryFailedLine(std::string_view path) {
    return joined("创建目录“", path) + "”失败";
}

std::string downloadingText(std::string_view name, std::string_view sizeText) {
    return joined("正在下载：", name) + "  大小：" + std::string(sizeText) + "KB";
}

std::string downloadSucceededLine(std::string_view name) {
    return joined(name, "    下载成功");
}

std::string downloadFailedLine(std::string_view name) {
    return joined(name, "    下载失败");
}

std::string openFailedLine(std::string_view name) {
    return joined(name, "   下载失败！");
}

// The offset is unsigned 64-bit, so it goes through std::to_string as plain decimal rather than
// number, which takes a signed value.
std::string continuedFromLine(std::string_view name, std::uint64_t byte) {
    return joined(name, " 从第" + std::to_string(byte) + "字节继续下载");
}

std::string encryptedDataCutLine(std::string_view name) {
    return joined(name, " 加密数据连接提前结束");
}

std::string selectionCountText(int downloaded) {
    return "已下载：" + number(downloaded) + "个";
}

std::string selectionSummaryText(int downloaded, int failed) {
    return "下载个数：" + number(downloaded) + "   失败个数：" + number(failed);
}

std::string downloadAllCountText(int downloaded) {
    return "已下个数：" + number(downloaded);
}

std::string downloadAllSummaryText(int downloaded, int failed) {
    return "下载个数:" + number(downloaded) + "失败个数:" + number(failed);
}

}  // namespace lumaro::transfer
