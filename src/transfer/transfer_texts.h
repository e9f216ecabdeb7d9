#pragma once
// The fixed texts of uploads and downloads: button captions, message boxes, status-bar parts
// and log lines. Pure; numbers in decimal, sizes 64-bit.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumaro::transfer {

inline constexpr std::string_view kStopCaption = "停止";

// --- uploads
inline constexpr std::string_view kUploadCaption = "上传";
inline constexpr std::string_view kUploadConnectFailed = "连接服务器失败!";
inline constexpr std::string_view kNothingToUpload = "请添加欲上传的文件!";
inline constexpr std::string_view kUploadRunning = "文件上传中......";
inline constexpr std::string_view kUploadFailed = "上传失败";
inline constexpr std::string_view kUploadDone = "上传完毕!";

// "正在上传：a.txt    大小：1.5Kb"; a missing file (size -1) shows -0.001.
std::string uploadingText(std::string_view name, std::int64_t sizeBytes);
std::string uploadedCountText(int uploaded);                   // "已上传文件：3个"
std::string uploadSummaryText(int uploaded, int failed);       // "上传数：3  失败数：1"
std::string uploadSucceededLine(std::string_view name);        // name + "”    上传成功"
std::string uploadFailedLine(std::string_view name);           // name + "    上传失败"
std::string createDirectoryFailedLine(std::string_view path);  // "创建目录“/pub/a”失败"

// --- downloads
inline constexpr std::string_view kDownloadCaption = "下载";
inline constexpr std::string_view kNothingSelected = "请选择要下载的文件";
inline constexpr std::string_view kChooseFolderTitle = "选择文件保存目录";
inline constexpr std::string_view kDownloadDone = "下载完毕";
inline constexpr std::string_view kSelectionFailed = "下载失败 ";  // with its trailing space
inline constexpr std::string_view kDownloadFailed = "下载失败";
inline constexpr std::string_view kOpenDone = "下载完毕 ";  // with its trailing space

// "正在下载：a.txt  大小：1.5KB"
std::string downloadingText(std::string_view name, std::string_view sizeText);
std::string downloadSucceededLine(std::string_view name);  // name + "    下载成功"
std::string downloadFailedLine(std::string_view name);     // name + "    下载失败"
std::string openFailedLine(std::string_view name);         // name + "   下载失败！"
// "a.txt 从第1024字节继续下载": the download continued the bytes an earlier one left.
std::string continuedFromLine(std::string_view name, std::uint64_t byte);
// "a.txt 加密数据连接提前结束": the encrypted data ended without the sign of its end, so the
// file may be cut short; it was not kept.
std::string encryptedDataCutLine(std::string_view name);
std::string selectionCountText(int downloaded);                // "已下载：2个"
std::string selectionSummaryText(int downloaded, int failed);  // "下载个数：2   失败个数：1"
std::string downloadAllCountText(int downloaded);              // "已下个数：2"
std::string downloadAllSummaryText(int downloaded, int failed);  // "下载个数:2失败个数:1"

}  // namespace lumaro::transfer
