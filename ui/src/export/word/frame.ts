// Where a block sits: the indent, left rule and text format that the quotes and callouts around it add.
import { BorderStyle, Paragraph, type IParagraphOptions } from "docx";
import { LINK_COLOR, type RunFormat } from "./inline";

/** What the quotes and callouts around a block add to it. */
export interface BlockFrame {
  /** Left indent added to every block, in twips. */
  indent: number;
  /** True inside a quote: every block carries the quote's left rule. */
  rule: boolean;
  /** Format the block's plain text inherits (a quote's colour). */
  text: RunFormat;
}

/** Blocks directly on the page. */
export const PAGE_FRAME: BlockFrame = { indent: 0, rule: false, text: {} };

/** Indent of each level of quote, and of a callout's body, in twips. */
export const QUOTE_INDENT = 420;
export const CALLOUT_INDENT = 240;
export const QUOTE_COLOR = "57606A";

/** A single blue left rule, as quotes and callout titles have. */
export const LEFT_RULE = { left: { style: BorderStyle.SINGLE, size: 18, color: LINK_COLOR, space: 8 } };

/** The frame inside a quote: one more indent, the rule, grey italic text. */
export function quoteFrame(outer: BlockFrame): BlockFrame {
  return {
    indent: outer.indent + QUOTE_INDENT,
    rule: true,
    text: { ...outer.text, color: QUOTE_COLOR, italics: true },
  };
}

/** The frame of a callout's body: indented, otherwise as around the callout. */
export function calloutFrame(outer: BlockFrame): BlockFrame {
  return { ...outer, indent: outer.indent + CALLOUT_INDENT };
}

/** Paragraph options with the frame's indent added to their own and its rule beside their borders. */
export function framed(frame: BlockFrame, options: IParagraphOptions): IParagraphOptions {
  if (frame.indent === 0 && !frame.rule) return options;
  const own = options.indent?.left;
  return {
    ...options,
    indent: { ...options.indent, left: (typeof own === "number" ? own : 0) + frame.indent },
    border: frame.rule ? { ...options.border, ...LEFT_RULE } : options.border,
  };
}

/** A paragraph placed in the frame. */
export function framedParagraph(frame: BlockFrame, options: IParagraphOptions): Paragraph {
  return new Paragraph(framed(frame, options));
}
