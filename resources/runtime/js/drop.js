// Files dropped on any frame go to the program in pieces over the socket, one file after
// another for the whole window, rather than the browser opening them.
import { host } from './host.js';
import { EV, KEY } from './protocol.js';
import { rt } from './frame.js';

const MAX_FILE = 256 * 1024 * 1024;   // the program refuses more; not sent at all
const PIECE = 768 * 1024;             // 1 MB of base64, far below the socket's limit
const BACKLOG = 2 * 1024 * 1024;      // what may wait in the socket before the next piece

function base64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function drained() {
  return new Promise((resolve) => {
    const check = () => {
      if (!host.ws || host.ws.bufferedAmount < BACKLOG) resolve();
      else setTimeout(check, 20);
    };
    check();
  });
}

async function sendFile(file, rest) {
  let seq = 0;
  for (let at = 0; seq === 0 || at < file.size; at += PIECE) {
    const bytes = new Uint8Array(await file.slice(at, at + PIECE).arrayBuffer());
    await drained();
    const last = at + PIECE >= file.size;
    rt.send({ [KEY.EV]: EV.FILE, [KEY.NAME]: file.name, [KEY.SEQ]: seq++, [KEY.LAST]: last,
              [KEY.REST]: last ? rest : 0, [KEY.DATA]: base64(bytes) });
  }
}

function hasFiles(e) {
  return !!e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
}

export function acceptDrops() {
  window.addEventListener('dragover', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    const files = Array.from(e.dataTransfer.files).filter((f) => f.size <= MAX_FILE);
    // One chain for the window, whichever frame the files were dropped on.
    const queue = host.dropQueue || Promise.resolve();
    host.dropQueue = queue.then(async () => {
      for (let i = 0; i < files.length; i++) {
        const rest = files.length - 1 - i;
        try {
          await sendFile(files[i], rest);
        } catch {
          // Unreadable: a piece without data tells the program to give the file up.
          rt.send({ [KEY.EV]: EV.FILE, [KEY.NAME]: files[i].name, [KEY.SEQ]: -1, [KEY.LAST]: true,
                    [KEY.REST]: rest, [KEY.DATA]: '' });
        }
      }
    });
  });
}
