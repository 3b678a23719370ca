// The program's three windows, one instance each for the whole run.
#pragma once

class Form1;
class Form2;
class Form3;

Form1& form1();
Form2& form2();
Form3& form3();

// Makes the three windows (not loaded yet); form1() and the others each
// make their own on first use too. DestroyWindows ends them without any closing
// handler, as the end of the program does.
void CreateWindows();
void DestroyWindows();
