/*
 * Follows two files through one job and checks that each counts as the job's write only until
 * somebody else changes it.
 */
#include "app/own_writes.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tavelio {
namespace {

namespace fs = std::filesystem;
using test::write_bytes;

TEST(OwnWrites, TellsAJobsWriteFromALaterSave) {
  test::TempDir dir;
  const fs::path doc = dir / "hiragana.docx", sound = dir / "sound.mp3", other = dir / "other.txt";
  OwnWrites own({doc, sound});
  write_bytes(other, "x");
  own.job_started();
  write_bytes(doc, "by the job");
  own.record(doc);
  write_bytes(sound, "by the job, unrecorded");
  own.job_ended();
  EXPECT_TRUE(own.written_by_a_job(doc));
  EXPECT_TRUE(own.written_by_a_job(sound)) << "recorded at the job's end";
  EXPECT_FALSE(own.written_by_a_job(other));
  EXPECT_FALSE(own.written_by_a_job(dir / "missing"));
  // This text has 19 bytes against the job's 10, so the file differs in size as well as in
  // content.
  write_bytes(doc, "by the user, longer");
  EXPECT_FALSE(own.written_by_a_job(doc));
}

}  // namespace
}  // namespace tavelio
