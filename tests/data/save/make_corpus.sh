#!/bin/sh
# Makes the damaged save files the save-data tests read. Each one is a kind of
# damage seen on players' machines or in trials; run from this folder with the
# sqlite3 command-line shell, and commit the results.
set -eu
rm -f ./*.db
good='CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN ('"'int','float','bool','string'"')), value);'

# Not SQLite at all.
head -c 4096 /dev/urandom > garbage.db
# A sound file cut short: the header promises pages that are not there.
sqlite3 full.tmp "$good INSERT INTO entries VALUES('isOpenSurvival','bool',1);
  CREATE TABLE pad(x); INSERT INTO pad VALUES(randomblob(20000));"
head -c 6000 full.tmp > truncated.db
# Only the 100-byte header survived.
head -c 100 full.tmp > header-only.db
rm full.tmp
# The right column names without the type constraint, holding a type nobody knows.
sqlite3 no-type-constraint.db "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);
  INSERT INTO entries VALUES('isOpenSurvival','boolean',1);"
# Another program's database.
sqlite3 other-schema.db "CREATE TABLE other(x); INSERT INTO other VALUES(1);"
# Our table name with other columns.
sqlite3 other-columns.db "CREATE TABLE entries(key, value); INSERT INTO entries VALUES('BgmVolume', 0.5);"
# Our schema and one extra table.
sqlite3 extra-table.db "$good CREATE TABLE notes(x);"
# Our schema with values of the wrong kind or out of range, each under a key the game reads.
sqlite3 wrong-kinds.db "$good
  INSERT INTO entries VALUES('BgmVolume','float','loud');
  INSERT INTO entries VALUES('SeVolume','float',NULL);
  INSERT INTO entries VALUES('VoiceVolume','float',1e308);
  INSERT INTO entries VALUES('isOpenSurvival','bool','yes');
  INSERT INTO entries VALUES('isPlayedEffectOpenSurvival','bool',2);"
sqlite3 out-of-range.db "$good
  INSERT INTO entries VALUES('BgmVolume','float',-5.0);
  INSERT INTO entries VALUES('SeVolume','float',9e999);
  INSERT INTO entries VALUES('VoiceVolume','float',1.5);
  INSERT INTO entries VALUES('isOpenSurvival','bool',1);"
