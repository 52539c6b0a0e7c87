// Times round trips over one path. For each payload size: a few round trips to warm up (their
// answers checked for the right length), then batches of round trips one after the other, each
// batch timed as a whole. The engine's clock counts whole milliseconds, so a batch of the small
// payloads holds enough round trips to last tens of them. The result maps each size in bytes to
// the batches' times per round trip, in milliseconds.
'use strict';

const PLAN = [
  { size: 100, batch: 25, batches: 20, warmup: 25 },
  { size: 64 * 1024, batch: 4, batches: 10, warmup: 4 },
  { size: 1024 * 1024, batch: 1, batches: 10, warmup: 2 },
];

// Raw bytes of the given size.
function bytesOfSize(size) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 31 + 7) & 0xff;
  return bytes.buffer;
}

// Printable ASCII text of the given size.
function textOfSize(size) {
  const unit = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
  return unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
}

function lengthOf(answer) {
  if (answer instanceof ArrayBuffer) return answer.byteLength;
  return answer.length;  // a text, or bytes as an array of numbers
}

async function measure(echo, payloadOfSize) {
  const results = {};
  for (const { size, batch, batches, warmup } of PLAN) {
    const payload = payloadOfSize(size);
    for (let i = 0; i < warmup; i++) {
      const length = lengthOf(await echo(payload));
      if (length !== size) throw new Error(`echo of ${size} bytes came back with ${length}`);
    }
    const samples = [];
    for (let i = 0; i < batches; i++) {
      const start = performance.now();
      for (let j = 0; j < batch; j++) await echo(payload);
      samples.push((performance.now() - start) / batch);
    }
    results[size] = samples;
  }
  return results;
}
