/*
 * Plays a video through cv::VideoCapture, or a sorted list of pictures decoded one per read, the
 * way a camera would deliver frames. The constructor fixes the size that get() reports. read()
 * draws the next frame, rewinds once when looping, and records each attempt in the FeedStatus it
 * shares with the session.
 */
#include "replay_device.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>

namespace {

bool is_picture(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

}  // namespace

ReplayDevice::ReplayDevice(const std::string& input, bool loop, std::shared_ptr<FeedStatus> status)
    : input_(input), loop_(loop), status_(std::move(status)) {
  std::error_code ec;
  // The error_code keeps a missing path from throwing here; such a path then fails the
  // regular-file check below.
  is_folder_ = std::filesystem::is_directory(input, ec);
  if (is_folder_) {
    for (const auto& entry : std::filesystem::directory_iterator(input)) {
      if (entry.is_regular_file() && is_picture(entry.path())) pictures_.push_back(entry.path());
    }
    // Paths sort by plain character order, so "f10.png" comes before "f2.png".
    std::sort(pictures_.begin(), pictures_.end());
    if (pictures_.empty()) throw std::runtime_error("no pictures in folder '" + input + "'");
    // The first picture is decoded here only for its size; later pictures are delivered at
    // whatever size they have.
    const cv::Mat first = cv::imread(pictures_.front().string(), cv::IMREAD_COLOR);
    if (first.empty()) throw std::runtime_error("cv::imread cannot read '" + pictures_.front().string() + "'");
    size_ = first.size();
  } else {
    if (!std::filesystem::is_regular_file(input, ec)) throw std::runtime_error("no such input '" + input + "'");
    if (!video_.open(input)) throw std::runtime_error("cv::VideoCapture cannot open '" + input + "'");
    size_ = cv::Size(static_cast<int>(video_.get(cv::CAP_PROP_FRAME_WIDTH)),
                     static_cast<int>(video_.get(cv::CAP_PROP_FRAME_HEIGHT)));
    if (size_.area() == 0) throw std::runtime_error("video '" + input + "' reports no frame size");
  }
  opened_ = true;
}

bool ReplayDevice::set(int, double) { return true; }

double ReplayDevice::get(int property) const {
  if (property == cv::CAP_PROP_FRAME_WIDTH) return size_.width;
  if (property == cv::CAP_PROP_FRAME_HEIGHT) return size_.height;
  return 0;
}

bool ReplayDevice::read(cv::Mat& frame) {
  bool ok = opened_ && read_next(frame);
  // One rewind per call: a looping input that is spent starts over and is read again at once.
  if (!ok && opened_ && loop_) {
    rewind();
    ok = read_next(frame);  // an input that yields nothing twice stays empty
  }
  if (!ok) frame.release();
  // Counted and noted whether or not a frame came, so the session can tell a pass without a
  // picture.
  ++status_->reads;
  status_->last_read_delivered = ok;
  return ok;
}

bool ReplayDevice::read_next(cv::Mat& frame) {
  if (is_folder_) return read_picture(frame);
  return video_.read(frame) && !frame.empty();
}

bool ReplayDevice::read_picture(cv::Mat& frame) {
  while (next_picture_ < pictures_.size()) {
    // The index moves on before the result is checked, so an unreadable file is not retried in
    // this round.
    frame = cv::imread(pictures_[next_picture_++].string(), cv::IMREAD_COLOR);
    if (!frame.empty()) return true;  // an unreadable file is skipped, as a dropped frame
  }
  return false;
}

void ReplayDevice::rewind() {
  if (is_folder_) {
    next_picture_ = 0;
  } else {
    video_.release();
    video_.open(input_);
  }
}

void ReplayDevice::release() {
  video_.release();
  opened_ = false;
}
