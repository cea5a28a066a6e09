#pragma once
// What the path editor's controls say about themselves: names for assistive technology (the
// buttons' symbols say little when read out) and tooltips.

class CDialog;

void DescribeEventList(CDialog& dlg);
void DescribeEditValue(CDialog& dlg);
void DescribeSmooth(CDialog& dlg);
