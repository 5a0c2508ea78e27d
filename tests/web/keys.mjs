// Play scripts typed as a person types them: each token of a script as the
// key events a browser gets for it, through the DevTools protocol.

// The tokens of a script: "text" (with \" and \\), names and single
// characters, `shot NAME`; # starts a comment to the end of the line.
export function parseScript(text) {
  const steps = [];
  let i = 0;
  const blank = (c) => c === ' ' || c === '\t' || c === '\r' || c === '\n';
  const words = [];
  while (i < text.length) {
    const c = text[i];
    if (blank(c)) {
      ++i;
    } else if (c === '#') {
      while (i < text.length && text[i] !== '\n') ++i;
    } else if (c === '"') {
      let s = '';
      for (++i; i < text.length && text[i] !== '"'; ++i) {
        if (text[i] === '\\' && i + 1 < text.length) ++i;
        s += text[i];
      }
      ++i;
      words.push({text: s});
    } else {
      let w = '';
      while (i < text.length && !blank(text[i])) w += text[i++];
      words.push({name: w});
    }
  }
  for (let k = 0; k < words.length; ++k) {
    const w = words[k];
    if (w.name === 'shot') {
      steps.push({shot: words[++k].name});
    } else if (w.text !== undefined) {
      for (const ch of w.text) steps.push({key: characterKey(ch)});
    } else if (w.name.length === 1) {
      steps.push({key: characterKey(w.name)});
    } else {
      steps.push({key: namedKey(w.name)});
    }
  }
  return steps;
}

const CODES = {' ': 'Space', '.': 'Period', ',': 'Comma', '-': 'Minus', '=': 'Equal', '/': 'Slash',
  ':': 'Semicolon', ';': 'Semicolon', '+': 'Equal', '_': 'Minus', '\\': 'Backslash'};

function characterKey(ch) {
  const upper = ch.toUpperCase();
  let code = CODES[ch] || '';
  if (/[a-z]/i.test(ch)) code = 'Key' + upper;
  if (/[0-9]/.test(ch)) code = 'Digit' + ch;
  const shifted = /[A-Z:+_]/.test(ch);
  return {key: ch, code, text: ch, modifiers: shifted ? 8 : 0,
    windowsVirtualKeyCode: /[a-z0-9]/i.test(ch) ? upper.charCodeAt(0) : ch.charCodeAt(0)};
}

const NAMED = {
  Enter: ['Enter', 'Enter', 13, '\r'], Esc: ['Escape', 'Escape', 27], Space: [' ', 'Space', 32, ' '],
  Tab: ['Tab', 'Tab', 9], Backspace: ['Backspace', 'Backspace', 8], Up: ['ArrowUp', 'ArrowUp', 38],
  Down: ['ArrowDown', 'ArrowDown', 40], Left: ['ArrowLeft', 'ArrowLeft', 37],
  Right: ['ArrowRight', 'ArrowRight', 39], Home: ['Home', 'Home', 36], End: ['End', 'End', 35],
  PgUp: ['PageUp', 'PageUp', 33], PgDn: ['PageDown', 'PageDown', 34],
  Ins: ['Insert', 'Insert', 45], Del: ['Delete', 'Delete', 46],
};

function namedKey(name) {
  let modifiers = 0;
  let rest = name;
  for (;;) {
    const m = /^(Ctrl|Alt|Shift)\+(.+)$/i.exec(rest);
    if (!m) break;
    modifiers |= {ctrl: 2, alt: 1, shift: 8}[m[1].toLowerCase()];
    rest = m[2];
  }
  const f = /^F([0-9]+)$/i.exec(rest);
  if (f) return {key: 'F' + f[1], code: 'F' + f[1], modifiers, windowsVirtualKeyCode: 111 + +f[1]};
  const n = Object.keys(NAMED).find((k) => k.toLowerCase() === rest.toLowerCase());
  if (n) {
    const [key, code, vk, text] = NAMED[n];
    return {key, code, modifiers, windowsVirtualKeyCode: vk, text: modifiers ? undefined : text};
  }
  if (rest.length === 1) return {...characterKey(rest.toLowerCase()), modifiers, text: undefined};
  throw new Error(`no key named ${name}`);
}

// One key pressed and let go.
export async function press(page, k) {
  const event = {key: k.key, code: k.code, modifiers: k.modifiers,
    windowsVirtualKeyCode: k.windowsVirtualKeyCode, nativeVirtualKeyCode: k.windowsVirtualKeyCode};
  await page.send('Input.dispatchKeyEvent', {type: k.text ? 'keyDown' : 'rawKeyDown',
    text: k.text, unmodifiedText: k.text, ...event});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...event});
}
