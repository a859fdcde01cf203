// Task lists: a list item whose text starts with "[ ]", "[x]" or "[X]" and a space shows a
// checkbox the reader cannot tick (the viewer never changes the document).
import type { MarkdownIt, StateCore, Token } from "markdown-it";

const BOX = /^\[([ xX])\](?=[ \t]|$)/;

function checkbox(state: StateCore, checked: boolean): Token {
  const box = new state.Token("html_inline", "", 0);
  box.content = checked ? '<input checked="" disabled="" type="checkbox">' : '<input disabled="" type="checkbox">';
  return box;
}

function markTaskItems(state: StateCore): void {
  const tokens = state.tokens;
  for (let i = 2; i < tokens.length; i++) {
    const inline = tokens[i];
    if (inline.type !== "inline" || tokens[i - 1].type !== "paragraph_open" || tokens[i - 2].type !== "list_item_open")
      continue;
    const first = inline.children?.[0];
    const box = first?.type === "text" ? BOX.exec(first.content) : null;
    if (!first || !box) continue;
    first.content = first.content.slice(3);
    inline.children!.unshift(checkbox(state, box[1] !== " "));
  }
}

export function taskListRules(md: MarkdownIt): void {
  md.core.ruler.after("inline", "task_lists", markTaskItems);
}
