// The chime that ships with the application: a short, unclipped mono PCM sound inside the resources,
// and a player made only when first played.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <algorithm>

#include "platform/alert_sound.h"

namespace kavro {
namespace {

TEST(AlertSound, TheChimeIsAShortUnclippedPcmWaveInTheResources) {
  QFile file(QStringLiteral(":/sounds/new_order.wav"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray wav = file.readAll();
  ASSERT_GT(wav.size(), 44);
  EXPECT_EQ(wav.mid(0, 4), "RIFF");
  EXPECT_EQ(wav.mid(8, 4), "WAVE");
  EXPECT_EQ(wav.mid(12, 4), "fmt ");
  const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
  const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
  EXPECT_EQ(u16(20), 1) << "PCM";
  EXPECT_EQ(u16(22), 1) << "mono";
  EXPECT_EQ(u16(34), 16) << "16-bit";
  const quint32 rate = u32(24);
  ASSERT_EQ(wav.mid(36, 4), "data");
  const quint32 bytes = u32(40);
  ASSERT_EQ(int(bytes), wav.size() - 44);
  const double seconds = double(bytes) / 2 / rate;
  EXPECT_GT(seconds, 0.2);
  EXPECT_LT(seconds, 1.5);
  int peak = 0;
  for (quint32 i = 0; i < bytes; i += 2) peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + 44 + i))));
  EXPECT_GT(peak, 3000) << "audible";
  EXPECT_LT(peak, 32000) << "never clipped";
}

TEST(AlertSound, ThePlayerIsMadeOnTheFirstChime) {
  AlertSound sound;
  EXPECT_FALSE(sound.hasPlayer());
  sound.play();
  EXPECT_TRUE(sound.hasPlayer());
  sound.play();  // again from the start, no failure without an audio device
}

}  // namespace
}  // namespace kavro
