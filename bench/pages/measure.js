// Times round trips over one path. For each payload size: a few round trips to warm up (their
// answers checked for the right length), then batches of round trips one after the other, each
// batch timed as a whole. The engine's clock counts whole milliseconds, so a batch of the small
// payloads holds enough round trips to last tens of them. The result maps each size in bytes to
// the batches' times per round trip, in milliseconds.
'use strict';

const KiB = 1024;
const MiB = 1024 * 1024;
const PLAN = [
  { size: 100, batch: 25, batches: 15, warmup: 25 },
  { size: 64 * KiB, batch: 4, batches: 15, warmup: 4 },
  { size: MiB, batch: 1, batches: 15, warmup: 2 },
  { size: 16 * MiB, batch: 1, batches: 15, warmup: 1, schemeOnly: true },
];

// Raw bytes of the given size.
function bytesOfSize(size) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + 7) & 0xff;
  return bytes.buffer;
}

function lengthOf(answer) {
  if (answer instanceof ArrayBuffer) return answer.byteLength;
  return answer.length;  // bytes as an array of numbers
}

async function measure(echo, path) {
  const results = {};
  for (const { size, batch, batches, warmup, schemeOnly } of PLAN) {
    if (schemeOnly && path !== 'scheme') continue;
    const payload = bytesOfSize(size);
    for (let i = 0; i < warmup; i++) {
      const length = lengthOf(await echo(payload));
      if (length !== size) throw new Error(`echo of ${size} bytes came back with ${length}`);
    }
    const batchesOf = async () => {
      const samples = [];
      for (let i = 0; i < batches; i++) {
        const start = performance.now();
        for (let j = 0; j < batch; j++) await echo(payload);
        samples.push((performance.now() - start) / batch);
      }
      return samples;
    };
    if (path === 'channel' && size === MiB) {
      // The 1 MiB round trips over the channel also tell how much of them is the page's.
      const { result, steps } = await withJsonSteps(batchesOf, batch * batches);
      results[size] = result;
      results.steps = steps;
    } else {
      results[size] = await batchesOf();
    }
  }
  return results;
}

// Round trips per second with `count` small invokes in flight at once: each sample starts them
// all together and waits for every answer. Also how long the page took to start them (its own
// work for each request before the engine has it: encoding, headers, callbacks), in ms.
async function measureConcurrent(echo, count = 1000, samples = 5) {
  const payload = bytesOfSize(100);
  await Promise.all(Array.from({ length: count }, () => echo(payload)));  // warm-up
  const rates = [];
  const starts = [];
  for (let i = 0; i < samples; i++) {
    const start = performance.now();
    const pending = Array.from({ length: count }, () => echo(payload));
    starts.push(performance.now() - start);
    const answers = await Promise.all(pending);
    const elapsed = performance.now() - start;
    if (answers.some(answer => lengthOf(answer) !== 100)) throw new Error('a wrong answer');
    rates.push(count / (elapsed / 1000));
  }
  return { rates, starts };
}

// The request a page sends over the post, as JSON text: bytes become arrays of
// numbers. This is the encoding both the shell's page scripts and the floor's page do.
function channelMessage(cmd, callback, error, payload, key) {
  const message = {
    cmd, callback, error, options: { customProtocolIpcBlocked: true }, payload,
  };
  message.__VANTOREL_INVOKE_KEY__ = key;
  return JSON.stringify(message, (name, value) => {
    if (value === null || typeof value !== 'object') return value;
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    return value;
  });
}

// Times the page's own steps of the round trips `run` makes: encoding each request
// (JSON.stringify) and decoding each answer (JSON.parse), wherever the page's scripts call them.
// Returns what `run` returns, and the milliseconds of each step per round trip.
async function withJsonSteps(run, roundTrips) {
  const { stringify, parse } = JSON;
  const spent = { encode: 0, decode: 0 };
  const timed = (step, original) => function (...args) {
    const start = performance.now();
    try {
      return original.apply(this, args);
    } finally {
      spent[step] += performance.now() - start;
    }
  };
  JSON.stringify = timed('encode', stringify);
  JSON.parse = timed('decode', parse);
  try {
    const result = await run();
    return { result, steps: { encode: spent.encode / roundTrips, decode: spent.decode / roundTrips } };
  } finally {
    JSON.stringify = stringify;
    JSON.parse = parse;
  }
}
