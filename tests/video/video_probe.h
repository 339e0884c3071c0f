// Reading a video file back for the tests, with FFmpeg's libraries as any player would:
// its streams, every picture converted to RGB (BT.709, limited range) and every sound
// sample as interleaved stereo floats.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace qv::test {

struct TProbedVideo {
  bool Opened = false;
  std::string Container;  // the demuxer's name
  std::string VideoCodec, AudioCodec;
  int Profile = -1;
  int Width = 0, Height = 0;
  AVRational FrameRate{0, 1};
  int PixelFormat = -1;
  int ColorSpace = -1, Primaries = -1, Transfer = -1, Range = -1;
  int SampleRate = 0, Channels = 0;
  bool IndexFirst = false;  // MP4: the index ("moov") before the media data ("mdat")
  double DurationSeconds = 0;
  // Decoded pictures, RGB32 (0xffRRGGBB), Width x Height each.
  std::vector<std::vector<uint32_t>> Frames;
  double VideoStartSeconds = -1;  // the first frame's time
  double VideoEndSeconds = 0;     // the last frame's time plus one frame
  std::vector<float> Samples;     // interleaved stereo at SampleRate
  double AudioStartSeconds = 0;
  double AudioEndSeconds = 0;
  // Where the sound's last packet ends as the file times it: the end of the samples the
  // encoder was given, without the padding a decoder adds to fill the last packet.
  double AudioPacketEndSeconds = 0;
};

// Reads the whole file; pictures are kept only when keepFrames (memory).
inline TProbedVideo ProbeVideo(const std::string& path, bool keepFrames = true) {
  TProbedVideo out;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return out;
  avformat_find_stream_info(fmt, nullptr);
  out.Opened = true;
  out.Container = fmt->iformat->name;
  out.DurationSeconds = fmt->duration > 0 ? fmt->duration / double(AV_TIME_BASE) : 0;
  const int vi = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int ai = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVCodecContext* vc = nullptr;
  AVCodecContext* ac = nullptr;
  auto open = [&](int index) -> AVCodecContext* {
    const AVCodecParameters* par = fmt->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, par);
    c->pkt_timebase = fmt->streams[index]->time_base;
    avcodec_open2(c, codec, nullptr);
    return c;
  };
  if (vi >= 0) {
    const AVCodecParameters* par = fmt->streams[vi]->codecpar;
    out.VideoCodec = avcodec_get_name(par->codec_id);
    out.Profile = par->profile;
    out.Width = par->width;
    out.Height = par->height;
    out.FrameRate = fmt->streams[vi]->avg_frame_rate;
    out.PixelFormat = par->format;
    out.ColorSpace = par->color_space;
    out.Primaries = par->color_primaries;
    out.Transfer = par->color_trc;
    out.Range = par->color_range;
    vc = open(vi);
  }
  if (ai >= 0) {
    const AVCodecParameters* par = fmt->streams[ai]->codecpar;
    out.AudioCodec = avcodec_get_name(par->codec_id);
    out.SampleRate = par->sample_rate;
    out.Channels = par->ch_layout.nb_channels;
    ac = open(ai);
  }
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool audioStarted = false;
  auto take = [&](AVCodecContext* c, int index) {
    while (avcodec_receive_frame(c, frame) == 0) {
      const double tb = av_q2d(fmt->streams[index]->time_base);
      if (index == vi) {
        const double t = frame->best_effort_timestamp * tb;
        out.VideoEndSeconds = std::max(out.VideoEndSeconds, t + 1 / av_q2d(out.FrameRate));
        if (out.VideoStartSeconds < 0 || t < out.VideoStartSeconds) out.VideoStartSeconds = t;
        if (keepFrames) {
          sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
          const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
          sws_setColorspaceDetails(sws, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
          std::vector<uint32_t> rgb(size_t(frame->width) * frame->height);
          uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
          const int stride[1] = {frame->width * 4};
          sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
          out.Frames.push_back(std::move(rgb));
        }
      } else {
        if (!swr) {
          AVChannelLayout stereo;
          av_channel_layout_default(&stereo, 2);
          swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                              &frame->ch_layout, AVSampleFormat(frame->format), frame->sample_rate,
                              0, nullptr);
          swr_init(swr);
        }
        if (!audioStarted) {
          out.AudioStartSeconds = frame->best_effort_timestamp * tb;
          audioStarted = true;
        }
        std::vector<float> buf(size_t(frame->nb_samples) * 2 + 64);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(buf.data())};
        const int n =
            swr_convert(swr, dst, frame->nb_samples + 32,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (n > 0) out.Samples.insert(out.Samples.end(), buf.begin(), buf.begin() + n * 2);
        const double end =
            frame->best_effort_timestamp * tb + double(frame->nb_samples) / frame->sample_rate;
        out.AudioEndSeconds = std::max(out.AudioEndSeconds, end);
      }
    }
  };
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == vi && vc) {
      avcodec_send_packet(vc, pkt);
      take(vc, vi);
    } else if (pkt->stream_index == ai && ac) {
      const double atb = av_q2d(fmt->streams[ai]->time_base);
      out.AudioPacketEndSeconds =
          std::max(out.AudioPacketEndSeconds, double(pkt->pts + pkt->duration) * atb);
      avcodec_send_packet(ac, pkt);
      take(ac, ai);
    }
    av_packet_unref(pkt);
  }
  if (vc) {
    avcodec_send_packet(vc, nullptr);
    take(vc, vi);
  }
  if (ac) {
    avcodec_send_packet(ac, nullptr);
    take(ac, ai);
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  sws_freeContext(sws);
  swr_free(&swr);
  avcodec_free_context(&vc);
  avcodec_free_context(&ac);
  avformat_close_input(&fmt);

  // Where the index stands in an MP4: the order of the top-level boxes.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t head[8];
    long pos = 0;
    while (std::fseek(f, pos, SEEK_SET) == 0 && std::fread(head, 1, 8, f) == 8) {
      const uint32_t size =
          uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
      const std::string type(reinterpret_cast<char*>(head + 4), 4);
      if (type == "moov") {
        out.IndexFirst = true;
        break;
      }
      if (type == "mdat" || size < 8) break;
      pos += long(size);
    }
    std::fclose(f);
  }
  return out;
}

// The peak signal-to-noise ratio in dB of two RGB32 pictures of the same size, over
// the three colour channels (99 for identical pictures).
inline double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int s = 0; s < 24; s += 8) {
      const double d = double((a[i] >> s) & 0xff) - double((b[i] >> s) & 0xff);
      sum += d * d;
    }
  const double mse = sum / (double(a.size()) * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The root mean square of the interleaved stereo samples [from, to) seconds.
inline double Rms(const std::vector<float>& samples, int rate, double from, double to) {
  const size_t a = size_t(std::max(0.0, from) * rate) * 2;
  const size_t b = std::min(samples.size(), size_t(std::max(0.0, to) * rate) * 2);
  if (b <= a) return 0;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(b - a));
}

}  // namespace qv::test
