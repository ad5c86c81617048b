// A second opinion on FIT files for the C++ tests, from the FIT JavaScript SDK (a dev
// dependency only: nothing of it ships).
//
//   node fit_oracle.js decode FILE
//     Prints one line of JSON: {ok, isFit, integrity, errors, records, laps, sessions,
//     firstRecord, firstLap, session}: counts of the messages, the fields of the first
//     record and lap and of the first session as the SDK decodes them. Exits 0 when the
//     file is FIT, its sizes and CRC check out and decoding met no error; 1 otherwise.
//   node fit_oracle.js encode OUT
//     Writes a FIT activity of one session: 600 records at 1 s moving north-east from
//     35.68, 139.76 at 3 m/s (the first 5 without a position), with distance, enhanced
//     speed and altitude; 3 laps of 200 s. The same bytes every time. The SDK writes no
//     compressed timestamps, so every record carries its own.
'use strict';

const fs = require('fs');

const kStart = Date.UTC(2024, 4, 1, 0, 0, 0);
const kRecords = 600;
const kLapSeconds = 200;
const kMetresPerSecond = 3;
const kNoFixRecords = 5;
const kMetresPerDegree = (6371008.8 * Math.PI) / 180;

function semicircles(degrees) {
  return Math.round((degrees * 2 ** 31) / 180);
}

function at(seconds) {
  return new Date(kStart + seconds * 1000);
}

function encode(sdk, out) {
  const { Encoder, Profile } = sdk;
  const e = new Encoder();
  const last = kRecords - 1;
  e.onMesg(Profile.MesgNum.FILE_ID, {
    type: 'activity',
    manufacturer: 'development',
    product: 0,
    serialNumber: 1234,
    timeCreated: at(0),
  });
  e.onMesg(Profile.MesgNum.EVENT, { timestamp: at(0), event: 'timer', eventType: 'start' });
  const step = kMetresPerSecond / Math.SQRT2; // metres north and east each second
  for (let i = 0; i < kRecords; ++i) {
    const record = {
      timestamp: at(i),
      distance: kMetresPerSecond * i,
      enhancedSpeed: kMetresPerSecond,
      enhancedAltitude: 40 + (i % 100) / 5,
    };
    if (i >= kNoFixRecords) {
      const lat = 35.68 + (step * i) / kMetresPerDegree;
      const lng = 139.76 + (step * i) / (kMetresPerDegree * Math.cos((lat * Math.PI) / 180));
      record.positionLat = semicircles(lat);
      record.positionLong = semicircles(lng);
    }
    e.onMesg(Profile.MesgNum.RECORD, record);
  }
  e.onMesg(Profile.MesgNum.EVENT, { timestamp: at(last), event: 'timer', eventType: 'stopAll' });
  const laps = kRecords / kLapSeconds;
  for (let k = 0; k < laps; ++k) {
    const first = k * kLapSeconds;
    const end = Math.min(first + kLapSeconds, last);
    e.onMesg(Profile.MesgNum.LAP, {
      messageIndex: k,
      timestamp: at(Math.min(first + kLapSeconds - 1, last)),
      startTime: at(first),
      totalElapsedTime: kLapSeconds,
      totalTimerTime: kLapSeconds,
      totalDistance: kMetresPerSecond * (end - first),
      totalCalories: 20,
      event: 'lap',
      eventType: 'stop',
      sport: 'running',
    });
  }
  e.onMesg(Profile.MesgNum.SESSION, {
    messageIndex: 0,
    timestamp: at(last),
    startTime: at(0),
    totalElapsedTime: kRecords,
    totalTimerTime: kRecords,
    totalDistance: kMetresPerSecond * last,
    totalCalories: 20 * laps,
    enhancedAvgSpeed: kMetresPerSecond,
    sport: 'running',
    subSport: 'generic',
    event: 'session',
    eventType: 'stop',
    firstLapIndex: 0,
    numLaps: laps,
  });
  e.onMesg(Profile.MesgNum.ACTIVITY, {
    timestamp: at(last),
    totalTimerTime: kRecords,
    numSessions: 1,
    type: 'manual',
    event: 'activity',
    eventType: 'stop',
    localTimestamp: (kStart - sdk.Utils.FIT_EPOCH_MS) / 1000 + last + 9 * 3600,
  });
  fs.writeFileSync(out, e.close());
  return 0;
}

function decode(sdk, file) {
  const { Decoder, Stream } = sdk;
  const stream = Stream.fromBuffer(fs.readFileSync(file));
  const isFit = Decoder.isFIT(stream);
  const decoder = new Decoder(stream);
  const integrity = isFit && decoder.checkIntegrity();
  const { messages, errors } = isFit ? decoder.read() : { messages: {}, errors: [] };
  const list = (name) => messages[name] || [];
  const result = {
    ok: isFit && integrity && errors.length === 0,
    isFit,
    integrity,
    errors: errors.map((e) => String(e && e.message ? e.message : e)),
    records: list('recordMesgs').length,
    laps: list('lapMesgs').length,
    sessions: list('sessionMesgs').length,
    firstRecord: list('recordMesgs')[0] || null,
    firstLap: list('lapMesgs')[0] || null,
    session: list('sessionMesgs')[0] || null,
  };
  const plain = (key, value) => (typeof value === 'bigint' ? value.toString() : value);
  process.stdout.write(JSON.stringify(result, plain) + '\n');
  return result.ok ? 0 : 1;
}

async function main(argv) {
  const [command, path] = argv;
  if (!path || (command !== 'decode' && command !== 'encode')) {
    process.stderr.write('usage: fit_oracle.js decode FILE | encode OUT\n');
    return 2;
  }
  // The SDK is an ES module; this script stays CommonJS like the package.
  const sdk = await import('@garmin/fitsdk');
  return command === 'decode' ? decode(sdk, path) : encode(sdk, path);
}

main(process.argv.slice(2)).then(
  (code) => {
    process.exitCode = code;
  },
  (err) => {
    process.stderr.write(`fit_oracle: ${err && err.stack ? err.stack : err}\n`);
    process.exitCode = 2;
  },
);
